/*
 * Opens real files through OpenFileForReading and checks both outcomes: a byte source that yields
 * the contents in order, or a null pointer with the reason in why_not. Each test gets a temporary
 * folder of its own from the fixture, which removes it with its contents afterwards.
 */
#include "platform/posix/file_source.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace veka {
namespace {

class FileSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/veka-file-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Write(const std::string& name, const std::string& contents) {
    const std::string path = folder_ + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the contents are written out
    // before the path is handed back.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  static std::string ReadAll(ByteSource& bytes) {
    std::string text;
    // Next gives a byte as 0 to 255 and a negative value at the end, so the result stays an int
    // until it has been tested.
    for (int c = bytes.Next(); c >= 0; c = bytes.Next()) text.push_back(static_cast<char>(c));
    return text;
  }
  std::string folder_;
};

TEST_F(FileSource, ReadsEveryByteInOrderAndPeeksWithoutTaking) {
  // The length of 11 is given because the text holds a zero byte, at which the string would
  // otherwise end after DE. The 0xff after it would look like the end, -1, if bytes were returned
  // as signed.
  const std::string contents = std::string("CQ CQ\r\nDE\0\xff", 11) + std::string(200000, 'x');
  std::string why_not = "untouched";
  auto bytes = OpenFileForReading(Write("text.txt", contents), why_not);
  ASSERT_NE(bytes, nullptr) << why_not;
  EXPECT_TRUE(why_not.empty());
  EXPECT_EQ(bytes->Peek(), 'C');
  EXPECT_EQ(bytes->Peek(), 'C');
  EXPECT_EQ(ReadAll(*bytes), contents);  // across many buffer refills, bytes above 127 too
  EXPECT_EQ(bytes->Peek(), -1);
  EXPECT_EQ(bytes->Next(), -1);
}

TEST_F(FileSource, AnEmptyFileEndsAtOnce) {
  std::string why_not;
  auto bytes = OpenFileForReading(Write("empty.txt", ""), why_not);
  ASSERT_NE(bytes, nullptr) << why_not;
  EXPECT_EQ(bytes->Peek(), -1);
}

TEST_F(FileSource, RefusesWhatIsNotAReadableRegularFileInPlainWords) {
  const std::string fifo = folder_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading without O_NONBLOCK hangs
  struct Case {
    std::string name;
    const char* reason;
  };
  const Case cases[] = {
      {folder_ + "/missing.txt", "there is no file of that name"},
      {folder_, "that is a folder, not a file"},
      {fifo, "that is not a plain file (it is a device, a pipe or a socket)"},
      {"/dev/null", "that is not a plain file (it is a device, a pipe or a socket)"},
      {Write("plain", "x") + "/inside", "a part of that path is not a folder"},
      {"", "no file name was given"},
  };
  for (const Case& c : cases) {
    std::string why_not;
    EXPECT_EQ(OpenFileForReading(c.name, why_not), nullptr) << c.name;
    EXPECT_EQ(why_not, c.reason) << c.name;
  }
}

TEST_F(FileSource, RefusesAFileWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
  const std::string path = Write("secret.txt", "x");
  // TearDown can still delete the file, since removing it takes write permission on the folder,
  // not on the file.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  std::string why_not;
  EXPECT_EQ(OpenFileForReading(path, why_not), nullptr);
  EXPECT_EQ(why_not, "you have no permission to read that file");
}

}  // namespace
}  // namespace veka
