// The keyword table and its lookup: the table agrees with the reference
// converter's own lists, and the lookup agrees with the table.

#include "highlighter/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "reference_converter.h"

using namespace colorune::internal;

namespace {

// The plain definition: equal to some entry of the table that belongs to the
// reading.
bool in_reading(const Keyword& k, bool modern) {
  // A classic word belongs to both readings and a modern word only to the modern one; a row of any
  // other reading, such as kFine, belongs to neither.
  return k.reading == Reading::kClassic || (modern && k.reading == Reading::kModern);
}
// A linear scan over the whole table, the plain definition that each faster lookup is compared
// with.
bool in_table(const std::string& word, bool modern) {
  return std::any_of(std::begin(keyword_table), std::end(keyword_table),
                     [&](const Keyword& k) { return k.word == word && in_reading(k, modern); });
}

// Compares the two sets both ways for each reading, so a word missing on either side is reported,
// naming the side it is missing from.
TEST(Keywords, TheTableAgreesWithTheReferenceWordByWord) {
  for (const bool modern : {false, true}) {
    std::set<std::string_view> table;
    for (const Keyword& k : keyword_table) {
      if (in_reading(k, modern)) table.insert(k.word);
    }
    const std::vector<std::string_view> listed = reference_keywords(modern);
    const std::set<std::string_view> reference(listed.begin(), listed.end());
    for (const std::string_view word : reference) {
      EXPECT_TRUE(table.count(word)) << word << " is the reference's keyword, not the table's; modern " << modern;
    }
    for (const std::string_view word : table) {
      EXPECT_TRUE(reference.count(word)) << word << " is the table's keyword, not the reference's; modern " << modern;
    }
  }
}

TEST(Keywords, TheRichReadingsTypesAndConstantsAreTheReferences) {
  // Each word of the table is written as the reference's rich reading writes
  // it; the reading's own words are its types and constants alone.
  const std::vector<std::string_view> types = reference_fine_words("type");
  const std::vector<std::string_view> constants = reference_fine_words("constant");
  std::set<std::string_view> listed(types.begin(), types.end());
  listed.insert(constants.begin(), constants.end());
  for (const Keyword& k : keyword_table) {
    // A word the reference lists both as a type and as a constant is expected to be a type.
    const bool type = std::count(types.begin(), types.end(), k.word) > 0;
    const bool constant = std::count(constants.begin(), constants.end(), k.word) > 0;
    const Element expected = type ? Element::kType : constant ? Element::kConstant : Element::kKeyword;
    EXPECT_EQ(index_of(expected), index_of(k.fine)) << k.word;
    if (k.reading == Reading::kFine) {
      EXPECT_TRUE(type || constant) << k.word;
    }
    // Once the loop ends, listed holds only the reference's types and constants that no table row
    // has.
    listed.erase(k.word);
  }
  // The message, and with it *listed.begin(), is evaluated only when the check fails, that is,
  // when listed is not empty.
  EXPECT_TRUE(listed.empty()) << *listed.begin() << " is the reference's, not the table's";
}

// The words are a hand-picked set plus near misses of each table word: a suffix of "_" or "s", a
// prefix of "_", the word without its last or its first letter, its first letter made upper case,
// and each letter in turn moved one on, with "z" wrapping to "a".
TEST(Keywords, LookupAgreesWithTheTableOnWordsAndNearMisses) {
  std::set<std::string> words = {"",       "a",      "export", "and",   "or",     "not",   "xor",
                                 "bitand", "NULL",   "include", "define", "string", "size_t", "nullptr",
                                 "constexpr", "override", "final", "_", "x"};
  for (const Keyword& keyword : keyword_table) {
    const std::string w(keyword.word);
    words.insert(w);
    words.insert(w + "_");
    words.insert(w + "s");
    words.insert("_" + w);
    words.insert(w.substr(0, w.size() - 1));
    words.insert(w.substr(1));
    std::string upper = w;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    words.insert(upper);
    for (std::size_t i = 0; i < w.size(); ++i) {
      std::string changed = w;
      changed[i] = changed[i] == 'z' ? 'a' : static_cast<char>(changed[i] + 1);
      words.insert(changed);
    }
  }
  for (bool modern : {false, true}) {
    for (const std::string& word : words) {
      EXPECT_EQ(in_table(word, modern), is_keyword(word, modern)) << '"' << word << '"' << modern;
      if (modern && !word.empty()) {
        // Sixteen spaces after the word, so the window routines can read a full sixteen bytes past
        // its start.
        const std::string padded = word + std::string(16, ' ');
        // The row is found by its word alone, so is_listed_in_window must find each table word
        // whatever its reading.
        const auto* row = std::find_if(std::begin(keyword_table), std::end(keyword_table),
                                       [&](const Keyword& k) { return k.word == word; });
        Element element;
        const bool listed = is_listed_in_window(reinterpret_cast<const unsigned char*>(padded.data()), word.size(), element);
        EXPECT_EQ(row != std::end(keyword_table), listed) << '"' << word << '"';
        // A listed word must also report the element its row's rich reading gives it.
        if (listed && row != std::end(keyword_table)) {
          EXPECT_EQ(index_of(row->fine), index_of(element)) << word;
        }
      }
      // The C-string overload must agree with the string_view one on every word.
      EXPECT_EQ(in_table(word, modern), is_keyword(word.c_str(), modern)) << '"' << word << '"' << modern;
      std::string padded = word + std::string(16, 'x');  // the window compares 16 bytes at once
      if (!word.empty()) {
        EXPECT_EQ(in_table(word, modern),
                  is_keyword_in_window(reinterpret_cast<const unsigned char*>(padded.data()), word.size(), modern))
            << '"' << word << '"' << modern;
      }
    }
  }
}

TEST(Keywords, NoWordLongerThanAKeywordIsOne) {
  // A piece of up to 255 letters has the reading bits of a keyword's length
  // when it is 64, 128 or 192 letters longer: its first letters, its middle
  // and its last must not make it that keyword.
  for (const Keyword& keyword : keyword_table) {
    // For each keyword, 26 middle letters and 26 last letters are tried at each of the three
    // lengths, 2028 words in all.
    for (std::size_t more : {64u, 128u, 192u}) {
      std::string word(keyword.word);
      // Pads the word with "x" to the longer length, keeping the keyword as its first letters.
      word.resize(keyword.word.size() + more, 'x');
      for (char middle = 'a'; middle <= 'z'; ++middle) {
        for (char last = 'a'; last <= 'z'; ++last) {
          word[word.size() / 2] = middle;
          word.back() = last;
          const std::string padded = word + std::string(16, ' ');
          const auto* bytes = reinterpret_cast<const unsigned char*>(padded.data());
          Element element;
          // The first word taken for a keyword stops the test, naming that word.
          ASSERT_FALSE(is_keyword_in_window(bytes, word.size(), true) || is_listed_in_window(bytes, word.size(), element))
              << word;
        }
      }
    }
  }
}

}  // namespace
