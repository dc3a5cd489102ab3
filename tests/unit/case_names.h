// Readable names for the cases of a parameterised test: the words of a
// case's description, each begun with a capital, without the characters
// GoogleTest does not take in a name ("newest's main file empty" becomes
// "NewestsMainFileEmpty").
#pragma once

#include <gtest/gtest.h>

#include <string>

inline std::string CaseName(const std::string& words)
{
    std::string name;
    bool wordStarts = true;
    for (char c : words) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            wordStarts = wordStarts || c == ' ' || c == ',' || c == '-' || c == '/';
            continue;
        }
        name += wordStarts && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStarts = false;
    }
    return name;
}

// The name of a case that carries its description in Name.
template <typename Case>
std::string NameOfCase(const testing::TestParamInfo<Case>& info)
{
    return CaseName(info.param.Name);
}
