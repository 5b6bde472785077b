#include "ham/ham_tables.h"

namespace veka {

void LoadHamTables(Tables& t) {
  // 1..7 are US prefixes, 8..20 DX prefixes in the order of the DX countries.
  t.CallSignPrefixes = {"WA", "WB", "WC", "W",  "N",  "AC", "K",  "VE", "HK", "G",
                        "CO", "I",  "EA", "DL", "SP", "JA", "F",  "YU", "OZ", "XE"};
  // The 80 terms are filled in with the drills.
  t.HamTerms = {};
}

}  // namespace veka
