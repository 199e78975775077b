/*
 * Holds the presenter in a static made on first use; installing one swaps it in and returns the
 * old.
 */
#include "MessageBoxPresenter.h"

#include <utility>

namespace {

MessageBoxPresenter& Presenter()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

} // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

const MessageBoxPresenter& CurrentMessageBoxPresenter() { return Presenter(); }
