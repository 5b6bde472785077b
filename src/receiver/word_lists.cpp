/*
 * Fills the shared tables with the words for the stations' conversations, replacing what each list
 * held. Keep the words in capitals: StationSymbolOf turns A to Z into symbols directly and does
 * not fold small letters.
 */
#include "receiver/word_lists.h"

namespace veka {

// The order of the places carries meaning, since a place is found by call area and column. Column
// 2 of area 5 is index (5 - 1) * 3 + 1 = 13, AZLE, TX, and area 0 starts at index 27.
void LoadReceiverWordLists(Tables& t) {
  t.OperatorNames = {"DON", "PETE", "AL", "BOB", "JOHN", "MIKE", "BILL", "TERRY", "DEBBIE", "MARY"};
  t.RigNames = {"HOME BREW", "HEATH", "KENWOOD", "DRAKE", "ICOM", "YAESU"};
  t.AntennaNames = {"DIPOLE", "VERTICAL", "LONG WIRE", "BEAM", "QUAD", "INVERTED VEE"};
  // One group of three places per US call area; the tenth group is call area 0.
  t.UsLocations = {
      "CAPE ELIZABETH, MAINE", "ENFIELD, CONN",         "SOUTHBRIDGE, MASS",
      "JERSEY CITY, NJ",       "SYRACUSE, NY",          "NEW YORK, NY",
      "PITTSBURGH, PA",        "ERIE, PA",              "SILVER SPRING, MD",
      "VIENNA, VIRGINIA",      "KNOXVILLE, TENN",       "MIAMI, FLA",
      "SKIATOOK, OKLAHOMA",    "AZLE, TX",              "HUSTON, TEXAS",
      "FRESNO, CA",            "RIVERSIDE, CALIFORNIA", "HOLLYWOOD, CA",
      "TUCSON, ARIZ",          "SPRAGUE, WA",           "POCATELLO, IDAHO",
      "WILLOUGHBY, OH",        "KEYSER, WVA",           "ROCHESTER, MICH",
      "RENSSELAER, IND",       "AURORA, ILL",           "BELOIT, WISCONSIN",
      "SULLIVAN, MO",          "SIOUX CITY, IOWA",      "CHAPMAN, KANSAS",
  };
  t.DxCountries = {"CANADA", "SOUTH AMERICA", "ENGLAND", "CUBA",       "ITALY",   "SPAIN", "GERMANY",
                   "POLAND", "JAPAN",         "FRANCE",  "YUGOSLAVIA", "DENMARK", "MEXICO"};
  t.TemperatureWords = {"COLD", "COOL", "WARM", "HOT", "MUGGY"};
  t.SkyWords = {"CLEAR", "CLOUDY", "OVERCAST", "PARTLY SUNNY", "SUNNY"};
}

}  // namespace veka
