#pragma once
/// TStringList: the class library's list of strings, as the program uses it: unsorted,
/// case-sensitive, appended to and searched. No Qt.

#include <string>
#include <unordered_map>
#include <vector>

class TStringList {
public:
    /// CaseSensitive: only case-sensitive lists are supported; asking for a
    /// case-insensitive one throws Exception.
    void SetCaseSensitive(bool value);
    bool CaseSensitive() const { return caseSensitive_; }

    /// Count: how many strings the list holds.
    int Count() const { return static_cast<int>(items_.size()); }

    /// Strings[index]: the string at `index` (0-based); throws Exception when out of range.
    const std::string& Strings(int index) const;

    /// Add: appends `s` and returns its index.
    int Add(const std::string& s);

    /// IndexOf: the index of the first entry that compares equal to `s` under the
    /// locale comparison of the ANSI code page, or -1. Costs the same however long the
    /// list is: every entry's comparison key is kept in an index beside the list.
    int IndexOf(const std::string& s) const;

private:
    bool caseSensitive_ = false;
    std::vector<std::string> items_;
    std::unordered_map<std::string, int> firstByKey_;
};
