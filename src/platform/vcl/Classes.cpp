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

int TStringList::Add(const std::string& s)
{
    const int index = Count();
    items_.push_back(s);
    firstByKey_.emplace(AnsiCompareKey(s), index);
    return index;
}

int TStringList::IndexOf(const std::string& s) const
{
    if (!caseSensitive_)
        throw Exception("TStringList: case-insensitive lists are not supported");
    const auto it = firstByKey_.find(AnsiCompareKey(s));
    return it == firstByKey_.end() ? -1 : it->second;
}
