// Qt's own dialogs speak the user's language: under a Japanese locale, with Qt's
// translations installed (qt6-translations-l10n), the file dialog's buttons are Japanese.

#include "Dialogs.h"
#include "Forms.h"
#include "ModalDialog.h"
#include "TempDir.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(Translations, FileDialogButtonsAreJapaneseUnderAJapaneseLocale)
{
    TOpenDialog d;
    WhenModal<QFileDialog>([](QFileDialog& w) {
        auto* box = w.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->button(QDialogButtonBox::Open)->text().toStdString(), "開く(&O)");
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
        w.reject();
    });
    EXPECT_FALSE(d.Execute());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The locale as a Japanese desktop session sets it. Qt reads the language from these
    // variables, so the test does not need the locale generated on this machine.
    setenv("LANG", "ja_JP.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    TApplication app(argc, argv);
    app.Initialize();
    return RUN_ALL_TESTS();
}
