/*
 * Keeps the strings in the order added and finds them by index or by content. Add records each
 * comparison key's first index in firstByKey_, and Remember fills the short-string table,
 * allocated on first use, so that IndexOf answers a one- or two-byte string without building its
 * key.
 */
#include "Classes.h"

#include "CodePage.h"
#include "SysUtils.h"

void TStringList::SetCaseSensitive(bool value)
{
    if (!value)
        throw Exception("TStringList: case-insensitive lists are not supported");
    caseSensitive_ = value;
}

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("TStringList: list index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::Remember(int slot, int index) const
{
    if (slot < 0)
        return;
    if (!firstByBytes_) {
        firstByBytes_.reset(static_cast<int*>(std::calloc(256 + 256 * 256, sizeof(int))));
        if (!firstByBytes_)
            return; // without the table, the key finds every entry all the same
    }
    // The index is stored plus one, so that the zero calloc leaves in a slot means not known yet.
    firstByBytes_[static_cast<std::size_t>(slot)] = index + 1;
}

int TStringList::Add(const std::string& s)
{
    const int index = Count();
    items_.push_back(s);
    // emplace leaves an existing key alone: after "a" at 0 and "a" again at 3, entry->second is 0,
    // so both lookups answer 0.
    const auto [entry, added] = firstByKey_.emplace(AnsiCompareKey(s), index);
    Remember(ShortSlot(s), entry->second);
    return index;
}

int TStringList::IndexOfByKey(std::string_view s, int slot) const
{
    if (!caseSensitive_)
        throw Exception("TStringList: case-insensitive lists are not supported");
    const auto it = firstByKey_.find(AnsiCompareKey(s));
    if (it == firstByKey_.end())
        return -1;
    Remember(slot, it->second);
    return it->second;
}
