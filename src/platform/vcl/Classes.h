#pragma once
/// TObject, the root of the class library's objects, with its events; and TStringList,
/// the class library's list of strings, as the program uses it: unsorted, case-sensitive,
/// appended to and searched. The same on every system.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// TObject: the root of the class library's objects; the Sender of every event.
class TObject {
public:
    virtual ~TObject() = default;
};

/// TNotifyEvent: an event handler that receives the sending object.
using TNotifyEvent = std::function<void(TObject* Sender)>;
/// TIdleEvent: the application's idle handler; Done is true on entry.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

/// TStringList: the list of strings.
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
    /// list is: every entry's comparison key is kept in an index beside the list, and a
    /// string of one or two bytes that was found or added before is found again by its
    /// bytes alone, without converting it.
    int IndexOf(std::string_view s) const
    {
        const int slot = ShortSlot(s);
        if (slot >= 0 && firstByBytes_ && firstByBytes_[static_cast<std::size_t>(slot)] > 0 && caseSensitive_)
            return firstByBytes_[static_cast<std::size_t>(slot)] - 1;
        return IndexOfByKey(s, slot);
    }

private:
    /// The slot of `s` in the table of short strings, or -1 for a longer string.
    static int ShortSlot(std::string_view s)
    {
        switch (s.size()) {
        case 1: return static_cast<unsigned char>(s[0]);
        case 2: return 256 + (static_cast<unsigned char>(s[0]) << 8) + static_cast<unsigned char>(s[1]);
        default: return -1;
        }
    }
    /// IndexOf by the comparison key; `slot` is the string's ShortSlot.
    int IndexOfByKey(std::string_view s, int slot) const;
    /// Remembers that the string in `slot` finds the entry `index`.
    void Remember(int slot, int index) const;

    bool caseSensitive_ = false;
    std::vector<std::string> items_;
    std::unordered_map<std::string, int> firstByKey_;
    /// For each string of one or two bytes, 1 + the index of the first entry equal to it,
    /// or 0 where that is not known yet; null until first needed. Zeroed memory from
    /// calloc, so that only the slots used are ever touched.
    mutable std::unique_ptr<int[], decltype(&std::free)> firstByBytes_{nullptr, &std::free};
};
