#pragma once
// Drives a modal dialog from inside its own event loop, as a user would: the steps run
// once a dialog of type T is the active modal widget. A dialog that the steps leave
// open is rejected and the test fails, so that no test waits for ever.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

template <class T>
void WhenModal(std::function<void(T&)> steps, int triesLeft = 500)
{
    QTimer::singleShot(10, [steps, triesLeft] {
        T* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0)
                WhenModal(steps, triesLeft - 1);
            else
                ADD_FAILURE() << "no dialog opened";
            return;
        }
        steps(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
}
