// The real program, run as a user runs it: arguments, messages on standard
// error, exit status, and which files exist afterwards with what content.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "element_kinds.h"
#include "highlighter/markup.h"
#include "highlighter/options.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// kConverted goes through markup_of with default options, so the expected output follows whichever
// markup those options pick rather than a fixed spelling.
const std::string kUsageText = kUsage;
const std::string kHelp = std::string(kVersionLine) + kUsage;
const std::string kNoInput = std::string(kNoInputFile) + "\n" + kUsage;
const std::string kSource = "1 < 2\n";
const std::string kConverted = markup_of("<pre><code>1 &lt; 2\n</code></pre>");

// An option no row of the table of options has: "-a", or the next free letter.
std::string unknown_option() {
  char letter = 'a';
  while (colorune::internal::find_option(letter) != nullptr) ++letter;
  return {'-', letter};
}
// This is computed once, before any test runs, from the table of options.
const std::string kUnknown = unknown_option();

// Each test gets its own scratch directory, and every run is given its path; the cases name files
// in it relatively, such as in.c.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("in.c", kSource); }
  RunResult run(const std::vector<std::string>& args) { return run_colorune(args, dir.path()); }
  bool exists(const std::string& name) const { return fs::exists(dir.path() / name); }
  std::string content(const std::string& name) const { return read_file(dir.path() / name); }
  // The listing holds only the directory's top-level names, so a leftover temporary file beside
  // the output shows up as an extra name.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchDir dir;
};

// Each case checks the status, standard error and standard output exactly. Help exits with 1, as
// an error does. -o followed by another option or by "-" is misuse. The tab width must lie in
// 1..99; 4294967296 is 2^32, which wraps to 0 and is rejected. Parsing stops at the first error,
// so -t0 -t4 fails. A lone "-" is itself an unknown option, which is why that case prints the
// warning twice.
TEST_F(EndToEnd, MessagesAndExitStatuses) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out;
  } cases[] = {
      {{}, 1, kNoInput, ""},
      {{"-l"}, 1, kNoInput, ""},
      {{"-h"}, 1, kHelp, ""},
      {{"-HELP"}, 1, kHelp, ""},
      {{"in.c", "-h", kUnknown}, 1, kHelp, ""},        // parsing stops at -h
      {{"in.c", "-o", "-h"}, 1, kOutputOptionMisused, ""},
      {{"-o", "-l", "in.c"}, 1, kOutputOptionMisused, ""},
      {{"-o", "-", "in.c"}, 1, kOutputOptionMisused, ""},
      {{"missing.c"}, 1, kInputOpenFailed, ""},
      {{""}, 1, kInputOpenFailed, ""},                 // an empty name is a file name
      {{"in.c", "missing.c"}, 1, kInputOpenFailed, ""},
      {{"in.c", "-o", ""}, 1, kOutputOpenFailed, ""},
      {{"in.c", "-o", "no/such/dir/out.html"}, 1, kOutputOpenFailed, ""},
      {{"in.c", "-t"}, 1, kTabOptionMisused, ""},
      {{"in.c", "-tx"}, 1, kTabOptionMisused, ""},
      {{"in.c", "-t0"}, 1, kTabWidthOutOfRange, ""},
      {{"in.c", "-t100"}, 1, kTabWidthOutOfRange, ""},
      {{"in.c", "-t-1"}, 1, kTabWidthOutOfRange, ""},
      {{"in.c", "-t4294967296"}, 1, kTabWidthOutOfRange, ""},
      {{"in.c", "-t0", "-t4"}, 1, kTabWidthOutOfRange, ""},
      {{"in.c", "-c"}, 1, kMarkupOptionMisused, ""},
      {{"in.c", "-cHLJS"}, 1, kMarkupOptionMisused, ""},   // the name in lower case
      {{"in.c", "-chljs2"}, 1, kMarkupOptionMisused, ""},  // exactly
      {{"in.c", "-c hljs"}, 1, kMarkupOptionMisused, ""},
      {{"-cprism", "-cpygment", "in.c"}, 1, kMarkupOptionMisused, ""},
      {{"-cx", "-h"}, 1, kMarkupOptionMisused, ""},        // parsing stops at -c
      {{"in.c"}, 0, "", kConverted},
      {{"in.c", "-o"}, 0, "", kConverted},             // -o still waiting at the end
      {{kUnknown, "in.c", "-"}, 0, std::string(kUnknownOptionIgnored) + kUnknownOptionIgnored, kConverted},
      {{kUnknown, "missing.c"}, 1, std::string(kUnknownOptionIgnored) + kInputOpenFailed, ""},
      {{"in.c", "-t1"}, 0, "", kConverted},
      {{"in.c", "-t99"}, 0, "", kConverted},
  };
  // The arguments are bracketed in the failure label so that an empty argument still shows.
  for (const auto& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "] ";
    const RunResult result = run(c.args);
    EXPECT_EQ(c.status, result.status) << label;
    EXPECT_EQ(c.err, result.err) << label;
    EXPECT_EQ(c.out, result.out) << label;
  }
}

// The default tab width is 4, so "\t1" becomes four spaces. A leading number is enough for -t, so
// -t3x gives 3 while -tx fails, and 4294967297 wraps to 1. Upper-case letters and the long
// spellings -lines and -style act as their short forms.
TEST_F(EndToEnd, OptionSpellings) {
  dir.write("tabs.c", "\t1\n");
  const struct {
    std::vector<std::string> args;
    std::string kinds;  // the output, its elements written as their kinds
    bool styled;        // -s
  } cases[] = {
      {{"tabs.c"}, "<pre><code>    1\n</code></pre>", false},
      {{"tabs.c", "-T8"}, "<pre><code>        1\n</code></pre>", false},
      {{"tabs.c", "-t+2"}, "<pre><code>  1\n</code></pre>", false},
      {{"tabs.c", "-t3x"}, "<pre><code>   1\n</code></pre>", false},
      {{"tabs.c", "-t4294967297"}, "<pre><code> 1\n</code></pre>", false},  // 2^32 + 1 wraps to 1
      {{"-P", "tabs.c", "-t2"}, "<code>&nbsp;&nbsp;1<br>\n</code>", false},
      {{"-lines", "tabs.c"}, "<pre><code><lineno>  1: </lineno>    1\n<lineno>  2: </lineno></code></pre>", false},
      {{"-L", "-p", "tabs.c", "-t1"},
       "<code><lineno>&nbsp;&nbsp;1: </lineno>&nbsp;1<br>\n<lineno>&nbsp;&nbsp;2: </lineno></code>", false},
      {{"-S", "tabs.c", "-p"}, "<code>&nbsp;&nbsp;&nbsp;&nbsp;1<br>\n</code>", true},
      {{"-style", "-l", "tabs.c"}, "<pre><code><lineno>  1: </lineno>    1\n<lineno>  2: </lineno></code></pre>", true},
  };
  for (const auto& c : cases) {
    const RunResult result = run(c.args);
    EXPECT_EQ(0, result.status) << c.args[0];
    EXPECT_EQ("", result.err);
    // Only the style flag changes between cases; every other option stays at its default for
    // markup_of.
    colorune::internal::Options options;
    options.style = c.styled;
    EXPECT_EQ(markup_of(c.kinds, options), result.out);
  }
}

// -C works like -c, and when several -c options are given the last one wins.
TEST_F(EndToEnd, MarkupNames) {
  dir.write("c.c", "/*\n*/\n");
  const std::string kinds = "<pre><code><comment>/*\n*/</comment>\n</code></pre>";
  const struct {
    std::vector<std::string> args;
    colorune::internal::MarkupName markup;
  } cases[] = {
      {{"c.c", "-chljs"}, colorune::internal::MarkupName::kHljs},
      {{"-Cpygments", "c.c"}, colorune::internal::MarkupName::kPygments},
      {{"c.c", "-cprism"}, colorune::internal::MarkupName::kPrism},
      {{"c.c", "-cprism", "-ccolorune"}, colorune::internal::MarkupName::kColorune},  // the last one
  };
  for (const auto& c : cases) {
    const RunResult result = run(c.args);
    colorune::internal::Options options;
    options.markup = &built_in_markup(c.markup);
    EXPECT_EQ(0, result.status) << c.args[1];
    EXPECT_EQ("", result.err);
    EXPECT_EQ(markup_of(kinds, options), result.out) << c.args[1];
  }
  // A wrong name stops the run before any output is made.
  EXPECT_EQ(1, run({"c.c", "-o", "out.html", "-cmarkdown"}).status);
  EXPECT_FALSE(exists("out.html"));
}

TEST_F(EndToEnd, Utf8Option) {
  // "あ" (three bytes) then a tab: read as UTF-8 the tab stands at column 1; by
  // default its last byte pairs with the tab.
  dir.write("utf8.c", "\xe3\x81\x82\t|");
  // With -u the three bytes count as one column, so the tab runs from column 1 to the stop at 4
  // and becomes three spaces.
  for (const char* spelling : {"-u", "-U", "-utf8"}) {
    const RunResult result = run({spelling, "utf8.c"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(markup_of("<pre><code>\xe3\x81\x82   |</code></pre>"), result.out) << spelling;
  }
  EXPECT_EQ(markup_of("<pre><code>\xe3\x81\x82\t|</code></pre>"), run({"utf8.c"}).out);
}

// A second input name replaces the first, and a second -o name replaces the first. A trailing -o
// with no name after it leaves the earlier name in force.
TEST_F(EndToEnd, LaterArgumentsOverrideEarlierOnes) {
  dir.write("b.c", "2\n");
  RunResult result = run({"in.c", "b.c"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(markup_of("<pre><code>2\n</code></pre>"), result.out);

  result = run({"-o", "a.html", "in.c", "-o", "b.html"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_FALSE(exists("a.html"));  // only the last name is ever opened
  EXPECT_EQ(kConverted, content("b.html"));

  result = run({"in.c", "-o", "c.html", "-o"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kConverted, content("c.html"));
}

// Every run fails before anything is written: the input keeps its bytes, old.html keeps "keep",
// and new.html is never created.
TEST_F(EndToEnd, FailedRunsLeaveFilesAlone) {
  dir.write("old.html", "keep");
  const std::vector<std::vector<std::string>> runs = {
      {"-oold.html", "in.c"},           // in.c is taken as the output name: M7
      {"-o", "old.html", "missing.c"},  // M1
      {"-o", "old.html", "in.c", "-h"},
      {"-o", "old.html", "in.c", "-t0"},
      {"-o", "old.html", "-o", "-l"},
      {"-o", "new.html", "in.c", "-t"},
  };
  for (const auto& args : runs) {
    EXPECT_EQ(1, run(args).status) << args[0] << " " << args[1];
    EXPECT_EQ(kSource, content("in.c"));
    EXPECT_EQ("keep", content("old.html"));
    EXPECT_FALSE(exists("new.html"));
  }
  // Since in.c becomes the output name, no input is left, so the message is the no-input one
  // followed by the usage.
  EXPECT_EQ(kNoInput, run({"-oold.html", "in.c"}).err);
}

// The refusal holds for a path through "..", a symbolic link in either direction and a hard link,
// so the check compares the files themselves, not their names.
TEST_F(EndToEnd, RefusesToWriteOverTheInput) {
  fs::create_symlink("in.c", dir.path() / "link.c");
  fs::create_hard_link(dir.path() / "in.c", dir.path() / "hard.c");
  fs::create_directory(dir.path() / "sub");
  const std::vector<std::vector<std::string>> runs = {
      {"in.c", "-o", "in.c"},
      {"-o", "in.c", "in.c"},
      {"in.c", "-o", "./sub/../in.c"},
      {"in.c", "-o", "link.c"},
      {"link.c", "-o", "in.c"},
      {"in.c", "-o", "hard.c"},
  };
  for (const auto& args : runs) {
    const RunResult result = run(args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kOutputIsInput, result.err);
    EXPECT_EQ(kSource, content("in.c"));
  }
}

TEST_F(EndToEnd, StandardOutputOverTheInputIsRefused) {
  // Appending to the input would read the output back without end; an input
  // the shell has emptied already converts to an empty frame.
  const struct {
    std::string script;
    int status;
    std::string err;
    std::string input_after;
  } cases[] = {
      {"\"$colorune\" in.c >> in.c", 1, kOutputIsInput, kSource},
      {"\"$colorune\" in.c 1<> in.c", 1, kOutputIsInput, kSource},
      {"\"$colorune\" in.c > in.c", 0, "", markup_of("<pre><code></code></pre>")},
  };
  // in.c is written again for each case, since the ">" case leaves it holding the output.
  for (const auto& c : cases) {
    dir.write("in.c", kSource);
    const RunResult result = run_shell(c.script, dir.path());
    EXPECT_EQ(c.status, result.status) << c.script;
    EXPECT_EQ(c.err, result.err) << c.script;
    EXPECT_EQ(c.input_after, content("in.c")) << c.script;
  }
}

TEST_F(EndToEnd, FailuresLeaveTheOutputFileAsItWas) {
  // 8192 bytes of input make an output well past the 1024 bytes the limit allows.
  dir.write("big.c", std::string(8192, 'x'));
  const std::set<std::string> files = {"big.c", "in.c", "old.html"};
  const struct {
    std::string script;
    std::string err;
  } cases[] = {
      // /proc/self/mem opens, but its first byte cannot be read.
      {"\"$colorune\" /proc/self/mem -o old.html", kInputReadFailed},
      // Past the file size limit (2 blocks of 512 bytes), its signal ignored:
      // the write fails part-way.
      {"trap '' XFSZ; ulimit -f 2; \"$colorune\" big.c -o old.html", kOutputWriteFailed},
      // The same, killed by the signal.
      {"ulimit -f 2; exec \"$colorune\" big.c -o old.html", ""},
  };
  for (const auto& c : cases) {
    dir.write("old.html", "keep");
    const RunResult result = run_shell(c.script, dir.path());
    // Only a nonzero status is checked, since the killed run's status comes from the signal; that
    // run also writes no message.
    EXPECT_NE(0, result.status) << c.script;
    EXPECT_EQ(c.err, result.err) << c.script;
    EXPECT_EQ("keep", content("old.html")) << c.script;
    EXPECT_EQ(files, listing()) << c.script;  // no temporary file is left
  }
}

// Writing through a link replaces its target's content while the link stays a link. The target's
// permissions stay owner read-write and group read, and no other file is left behind.
TEST_F(EndToEnd, ReplacesTheFileALinkPointsToAndKeepsItsMode) {
  dir.write("old.html", "keep");
  fs::permissions(dir.path() / "old.html", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("old.html", dir.path() / "link.html");
  const RunResult result = run({"in.c", "-o", "link.html"});
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.html"));
  EXPECT_EQ(kConverted, content("old.html"));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(dir.path() / "old.html").permissions());
  EXPECT_EQ((std::set<std::string>{"in.c", "link.html", "old.html"}), listing());
}

// Unreadable input, a full device and a closed standard output each give status 1. When both
// reading and writing fail, both messages appear with the read failure first, so a failed read
// still leads to an attempted write.
TEST_F(EndToEnd, ReadAndWriteFailuresAreReported) {
  RunResult result = run({"/proc/self/mem"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kInputReadFailed, result.err);

  result = run({"in.c", "-o", "/dev/full"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kOutputWriteFailed, result.err);

  result = run({"/proc/self/mem", "-o", "/dev/full"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(std::string(kInputReadFailed) + kOutputWriteFailed, result.err);

  // close_stdout starts the program with its standard output closed, and the input file must be
  // left untouched.
  result = run_colorune({"in.c"}, dir.path(), /*close_stdout=*/true);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kOutputWriteFailed, result.err);
  EXPECT_EQ(kSource, content("in.c"));
}

// Every byte, including the lone lead byte at the end, is written through unchanged, and nothing
// goes to standard output when -o names a file.
TEST_F(EndToEnd, WritesTheOutputFile) {
  dir.write("sjis.c", "\x82\xa0\x95\\\n\x82");  // ends in a lone lead byte
  const RunResult result = run({"sjis.c", "-o", "out.html"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(markup_of("<pre><code>\x82\xa0\x95\\\n\x82</code></pre>"), content("out.html"));
}

}  // namespace
