/*
 * Tests that drive the Qt windows behind TOpenDialog, TFontDialog, message boxes and the main
 * window TForm1. Each test gives WhenModal<T> a callback that works the dialog once it is shown
 * modally, typing text, selecting rows and pressing buttons. The test then checks what Execute or
 * the form's handler returned. The Dialogs fixture sets code page 932 and swaps in a message-box
 * presenter that records each caption and text and answers IDOK, so refusals are checked without a
 * real box. TearDown restores the previous presenter. main forces the offscreen platform and a
 * temporary configuration folder before it creates the application.
 */
#include "CodePage.h"
#include "Dialogs.h"
#include "FontCatalog.h"
#include "FontChooser.h"
#include "MessageBox.h"
#include "ModalDialog.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "Unit1.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Gives the tests read access to TForm1's ListFileName and SelectedFont. The checks compare these
// with what the dialogs returned.
struct Unit1Probe {
    static const std::string& ListFileName(const TForm1& f) { return f.ListFileName; }
    static const TFont* SelectedFont(const TForm1& f) { return f.SelectedFont; }
};

namespace {

// Both file-dialog helpers find widgets by their object names inside the dialog, so they rely on
// those names.
QLineEdit* NameField(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }

void PressOpen(QFileDialog& d)
{
    d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
}

/// Types a face and a size into the font chooser and presses OK.
void Choose(FontChooser& d, const std::string& face, const std::string& size)
{
    // Sets both fields directly rather than by keystrokes, then clicks OK. Callers check isVisible
    // afterwards to tell whether OK was refused.
    d.FaceEdit()->setText(QString::fromStdString(face));
    d.SizeEdit()->setText(QString::fromStdString(size));
    d.OkButton()->click();
}

void SelectEntry(QListWidget* list, const std::string& text)
{
    // Exactly one exact match is required. If there are zero or several, the ASSERT fails the test
    // and returns from this helper without selecting anything.
    const auto items = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text;
    list->setCurrentItem(items.front());
}

/// A message box as the presenter was asked for it.
struct Shown {
    std::string caption;
    std::string text;
    // The defaulted equality lets a whole vector of shown boxes be compared at once.
    bool operator==(const Shown&) const = default;
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Size limits, messages and face-name byte lengths are all checked in code page 932, so
        // each test starts in it.
        SetAnsiCodePage(932);
        // Answers every box with IDOK and records it. The previous presenter is kept so TearDown
        // can put it back.
        previous_ = SetMessageBoxPresenter([this](HWND, const std::string& text, const std::string& caption, UINT) {
            shown.push_back({caption, text});
            return IDOK;
        });
    }

    void TearDown() override { SetMessageBoxPresenter(previous_); }

    TempDir dir;
    std::vector<Shown> shown;

private:
    MessageBoxPresenter previous_;
};

// The message for a number outside MinFontSize..MaxFontSize. The other message is for a size that
// is not a positive number.
const std::string kLimitMessage = "サイズは 8 から 200 までの値を指定してください。";
const std::string kNumberMessage = "サイズには数値を指定してください。";

/// The font dialog as the main window sets it up.
void SetUpLikeTheMainWindow(TFontDialog& d)
{
    // fdForceFontExist makes an unknown face be refused, and fdLimitSize makes sizes outside 8–200
    // be refused.
    d.Device = fdScreen;
    d.Options = fdForceFontExist | fdLimitSize;
    d.MinFontSize = 8;
    d.MaxFontSize = 200;
    d.Font()->SetCharset(SHIFTJIS_CHARSET);
}

} // namespace

TEST_F(Dialogs, OpenDialogTakesATypedNameWhoseFolderExistsOnceCanCloseAgrees)
{
    TOpenDialog d;
    d.Options = ofHideReadOnly | ofPathMustExist | ofEnableSizing;
    d.InitialDir = dir.Path().string();
    std::vector<std::string> asked;
    // Checks that the handler is called with the dialog as sender while the dialog is still modal.
    // It allows closing only from the second call onward.
    d.OnCanClose = [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(sender, &d);
        EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "raised before the dialog closes";
        asked.push_back(d.FileName);
        canClose = asked.size() > 1;
    };
    WhenModal<QFileDialog>([&](QFileDialog& w) {
        EXPECT_EQ(w.directory().absolutePath().toStdString(), dir.Path().string());
        EXPECT_EQ(w.fileMode(), QFileDialog::AnyFile);
        NameField(w)->setText("missing/list.txt");
        PressOpen(w);
        // ofPathMustExist refuses the missing folder with a message, before OnCanClose is ever
        // asked.
        ASSERT_TRUE(w.isVisible()) << "a name in a missing folder is refused";
        EXPECT_TRUE(asked.empty());
        NameField(w)->setText("new.txt");
        PressOpen(w);
        EXPECT_TRUE(w.isVisible()) << "OnCanClose said no";
        PressOpen(w);
    });
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName, dir / "new.txt");
    EXPECT_EQ(asked, (std::vector<std::string> {dir / "new.txt", dir / "new.txt"}));
    ASSERT_EQ(shown.size(), 1u);
    // The single message names the missing folder.
    EXPECT_NE(shown[0].text.find(dir / "missing"), std::string::npos) << shown[0].text;
}

TEST_F(Dialogs, CancelledOpenDialogKeepsItsFileName)
{
    TOpenDialog d;
    d.FileName = dir / "list.txt";
    bool asked = false;
    d.OnCanClose = [&](TObject*, bool&) { asked = true; };
    WhenModal<QFileDialog>([&](QFileDialog& w) {
        // The name field starts with the file part of FileName. A cancel keeps FileName as it was
        // and never asks OnCanClose.
        EXPECT_EQ(NameField(w)->text(), "list.txt");
        NameField(w)->setText("other.txt");
        w.reject();
    });
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName, dir / "list.txt");
    EXPECT_FALSE(asked);
}

TEST(FontCatalog, ListsJapaneseNamesWithTheVerticalFormBesideItsFace)
{
    const FontCatalog catalog = FontCatalog::Installed();
    const std::vector<std::string> names = catalog.ListedNames();
    const auto at = std::find(names.begin(), names.end(), "IPA Pゴシック");
    ASSERT_NE(at, names.end());
    ASSERT_NE(at + 1, names.end());
    EXPECT_EQ(*(at + 1), "@IPA Pゴシック");
    EXPECT_EQ(std::count(names.begin(), names.end(), "IPAPGothic"), 0) << "the Japanese name is listed";
    // Every "@" (vertical) name must directly follow the horizontal name it is made from.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i][0] == '@') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(names[i - 1], names[i].substr(1));
        }
    }

    // Find matches a family name regardless of case and returns the listed Japanese name. A
    // Windows face name resolves to an installed family.
    ASSERT_NE(catalog.Find("ipapgothic"), nullptr);
    EXPECT_EQ(catalog.Find("ipapgothic")->name, "IPA Pゴシック");
    ASSERT_NE(catalog.Find("ＭＳ 明朝"), nullptr);
    EXPECT_EQ(catalog.Find("ＭＳ 明朝")->family, "IPAMincho");
    const auto horizontalOnly = std::find_if(catalog.Faces().begin(), catalog.Faces().end(),
                                             [](const CatalogFace& f) { return !f.vertical; });
    // Only checked if some face lacks a vertical form. For such a face the "@" name is neither
    // found nor installed.
    if (horizontalOnly != catalog.Faces().end()) {
        EXPECT_EQ(catalog.Find("@" + horizontalOnly->name), nullptr) << horizontalOnly->name;
        EXPECT_FALSE(catalog.Installed("@" + horizontalOnly->name));
    }
    EXPECT_TRUE(catalog.Installed("@ＭＳ ゴシック"));
    EXPECT_FALSE(catalog.Installed("No Such Face"));
}

TEST_F(Dialogs, FontDialogRefusesWhatItsOptionsForbidAndStaysOpen)
{
    struct Case {
        std::string face;
        std::string size;
        std::string message;
    };
    auto notInstalled = [](const std::string& face) {
        return "「" + face + "」というフォントはありません。\nフォント名の一覧から選んでください。";
    };
    // "0" and "" count as not a number, not as below the limit. A huge number and fractions just
    // outside 8 or 200 give the limit message.
    std::vector<Case> cases = {
        {"No Such Face", "12", notInstalled("No Such Face")},
        {"", "12", "フォント名を指定してください。"},
        {"IPA Pゴシック", "7", kLimitMessage},
        {"IPA Pゴシック", "7.9", kLimitMessage},
        {"IPA Pゴシック", "200.1", kLimitMessage},
        {"IPA Pゴシック", "1000000000", kLimitMessage},
        {"IPA Pゴシック", "abc", kNumberMessage},
        {"IPA Pゴシック", "0", kNumberMessage},
        {"IPA Pゴシック", "", kNumberMessage},
    };
    // The vertical form of a face that cannot set vertical text is no installed face.
    const FontCatalog catalog = FontCatalog::Installed();
    for (const CatalogFace& face : catalog.Faces()) {
        if (!face.vertical) {
            cases.push_back({"@" + face.name, "12", notInstalled("@" + face.name)});
            break;
        }
    }
    TFontDialog d;
    SetUpLikeTheMainWindow(d);
    // A copy made before the loop, so each refused case can be checked to leave the font
    // unchanged.
    const TFont before = *d.Font();
    for (const Case& c : cases) {
        shown.clear();
        WhenModal<FontChooser>([&](FontChooser& w) {
            Choose(w, c.face, c.size);
            // A refused OK leaves the chooser open, so Cancel is needed to end Execute, which then
            // returns false.
            EXPECT_TRUE(w.isVisible()) << c.face << " " << c.size;
            w.CancelButton()->click();
        });
        EXPECT_FALSE(d.Execute());
        // Exactly one box per refusal, captioned "フォント".
        EXPECT_EQ(shown, (std::vector<Shown> {{"フォント", c.message}})) << c.face << " " << c.size;
        EXPECT_EQ(d.Font()->Name(), before.Name());
        EXPECT_EQ(d.Font()->Height(), before.Height());
    }

    // Without the options, the same face and size go through.
    d.Options = 0;
    shown.clear();
    WhenModal<FontChooser>([](FontChooser& w) { Choose(w, "No Such Face", "7"); });
    EXPECT_TRUE(d.Execute());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(d.Font()->Name(), "No Such Face");
    // Heights are negative pixel heights of size × 4/3, rounded: 7 → 9.33 → -9. In the next test,
    // 8 → 10.67 → -11 and 200 → 266.67 → -267.
    EXPECT_EQ(d.Font()->Height(), -9);
}

TEST_F(Dialogs, FontDialogAcceptsInstalledAndWindowsFacesWithinTheLimits)
{
    struct Case {
        std::string face;
        std::string size;
        std::string name;
        int height;
    };
    // A face typed in another case is stored under its listed name, and a Windows face name is
    // kept as typed. Full-width digits "１２" are read as 12, and the "@" form is accepted at the
    // upper limit.
    const Case cases[] = {
        {"IPA Pゴシック", "8", "IPA Pゴシック", -11},
        {"@IPA Pゴシック", "200", "@IPA Pゴシック", -267},
        {"ipa pゴシック", "12", "IPA Pゴシック", -16},
        {"ＭＳ ゴシック", "10.5", "ＭＳ ゴシック", -14},
        {"IPAMincho", "１２", "IPAMincho", -16},
    };
    TFontDialog d;
    SetUpLikeTheMainWindow(d);
    for (const Case& c : cases) {
        WhenModal<FontChooser>([&](FontChooser& w) { Choose(w, c.face, c.size); });
        EXPECT_TRUE(d.Execute()) << c.face;
        EXPECT_EQ(d.Font()->Name(), c.name);
        EXPECT_EQ(d.Font()->Height(), c.height) << c.face << " " << c.size;
    }
    EXPECT_TRUE(shown.empty());
}

namespace {

/// The pixels of `text` drawn in `font` by the GDI stand-in on a small surface.
std::vector<COLORREF> Drawn(TFont font, const char* text)
{
    // Draws black text on a 64×40 surface and returns its pixels row by row, so two fonts can be
    // compared by what they draw.
    OffscreenSurface surface(64, 40);
    font.SetColor(clBlack);
    surface.Canvas().Font().Assign(font);
    HDC dc = surface.Canvas().Handle();
    EXPECT_TRUE(TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text))));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    return pixels;
}

} // namespace

TEST_F(Dialogs, FontDialogTakesAFaceByAnyNameThatFitsLogFontAndRefusesOneWithoutSuch)
{
    // The tests' font configuration gives IPAMincho a Japanese name of 36 bytes in UTF-8,
    // 24 in code page 932, and DejaVu Math TeX Gyre only a name of 40 bytes in any.
    const std::string longName = "長い名前のテスト用明朝体";
    const std::string tooLong = "とても長い名前のテスト用数式フォントです";
    TFontDialog d;
    SetUpLikeTheMainWindow(d);
    // The face whose every name is too long is left out of the list. The other face is chosen by
    // its Japanese name, which fits in code page 932.
    WhenModal<FontChooser>([&](FontChooser& w) {
        EXPECT_TRUE(w.FaceList()->findItems(QString::fromStdString(tooLong), Qt::MatchExactly).isEmpty())
            << "a face that cannot be used is not offered";
        Choose(w, longName, "12");
    });
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(d.Font()->Name(), longName);
    TFont mincho = *d.Font();
    mincho.SetName("IPAMincho");
    // Identical pixels for a double-byte character show that the long name draws with the same
    // face as its family name.
    EXPECT_EQ(Drawn(*d.Font(), "\x88\x9f"), Drawn(mincho, "\x88\x9f")) << "drawn in IPAMincho, no other face";

    WhenModal<FontChooser>([&](FontChooser& w) {
        Choose(w, tooLong, "12");
        EXPECT_TRUE(w.isVisible());
        w.CancelButton()->click();
    });
    EXPECT_FALSE(d.Execute());
    // The refusal names the 31-byte limit in the system code page. The earlier accepted name
    // stays.
    EXPECT_EQ(shown, (std::vector<Shown>{{"フォント", "「" + tooLong
                                                        + "」は、どの名前もこのシステムの文字コードで 31 バイトに収まらないため使えません。\n"
                                                          "ほかのフォントを選んでください。"}}));
    EXPECT_EQ(d.Font()->Name(), longName);
}

TEST_F(Dialogs, FontDialogOpensOnItsFontAndHoldsTheLastAcceptedChoice)
{
    TFontDialog d;
    SetUpLikeTheMainWindow(d);
    d.Font()->SetStyle(fsUnderline);
    WhenModal<FontChooser>([](FontChooser& w) {
        // The dialog opens on its font. The edit shows the font's own name, and the list marks the
        // installed face used for it.
        EXPECT_EQ(w.FaceEdit()->text(), "ＭＳ Ｐゴシック");
        ASSERT_NE(w.FaceList()->currentItem(), nullptr);
        EXPECT_EQ(w.FaceList()->currentItem()->text(), "IPA Pゴシック") << "the face that stands in";
        EXPECT_EQ(w.SizeEdit()->text(), "9");
        EXPECT_EQ(w.SizeList()->currentItem()->text(), "9");
        EXPECT_EQ(w.StyleList()->currentRow(), 0);
        EXPECT_EQ(w.ScriptBox()->currentText(), "日本語");
        // The size list starts at 8 because fdLimitSize hides sizes below MinFontSize.
        EXPECT_EQ(w.SizeList()->item(0)->text(), "8") << "only sizes within the limits";

        // Selecting a row copies it into the edit and the sample. Style row 3 gives bold and
        // italic.
        SelectEntry(w.FaceList(), "@IPA明朝");
        EXPECT_EQ(w.FaceEdit()->text(), "@IPA明朝");
        EXPECT_EQ(w.SampleFont().Name(), "@IPA明朝");
        EXPECT_EQ(w.Sample()->accessibleName(), "Aaあぁアァ亜宇");
        w.StyleList()->setCurrentRow(3);
        SelectEntry(w.SizeList(), "14");
        EXPECT_EQ(w.SizeEdit()->text(), "14");
        EXPECT_EQ(w.SampleFont().Height(), -19);
        EXPECT_EQ(w.SampleFont().Style(), static_cast<TFontStyles>(fsBold | fsItalic));
        // Switching the script changes the sample text, and here it also makes the charset
        // ANSI_CHARSET after OK.
        w.ScriptBox()->setCurrentIndex(w.ScriptBox()->findText("欧文"));
        EXPECT_EQ(w.Sample()->accessibleName(), "AaBbYyZz");
        w.OkButton()->click();
    });
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.Font()->Name(), "@IPA明朝");
    EXPECT_EQ(d.Font()->Height(), -19);
    // The chooser's style list sets only bold and italic. The underline the font already had is
    // kept.
    EXPECT_EQ(d.Font()->Style(), static_cast<TFontStyles>(fsUnderline | fsBold | fsItalic));
    EXPECT_EQ(d.Font()->Charset(), ANSI_CHARSET);

    // The second run opens on the last accepted choice. Rejecting it changes nothing.
    WhenModal<FontChooser>([](FontChooser& w) {
        EXPECT_EQ(w.FaceList()->currentItem()->text(), "@IPA明朝");
        EXPECT_EQ(w.SizeEdit()->text(), "14");
        EXPECT_EQ(w.StyleList()->currentRow(), 3);
        EXPECT_EQ(w.ScriptBox()->currentText(), "欧文");
        Choose(w, "IPAゴシック", "20");
        w.reject();
    });
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.Font()->Name(), "@IPA明朝");
    EXPECT_EQ(d.Font()->Height(), -19);
}

TEST_F(Dialogs, FontDialogKeepsATypedFaceThroughTabAndOk)
{
    // IPAGothic is listed under its Japanese name; the others name no face or size listed,
    // so that no row of their lists is current when the focus comes in.
    struct Case {
        const char* face;
        const char* size;
        const char* row; ///< the face list's current entry after typing; null for none
        bool accepted;
    };
    const Case cases[] = {{"IPAGothic", "12", "IPAゴシック", true},
                          {"MS Mincho", "10.5", "IPA明朝", true},
                          {"No such face", "13", nullptr, false}};
    for (const Case& c : cases) {
        TFontDialog d;
        SetUpLikeTheMainWindow(d);
        WhenModal<FontChooser>([&](FontChooser& w) {
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            w.FaceEdit()->setFocus();
            w.FaceEdit()->selectAll();
            // Typed as keystrokes so the list can follow the edit. A name that matches a listed
            // face, even under another name, makes that row current.
            QTest::keyClicks(w.FaceEdit(), QString::fromUtf8(c.face));
            w.SizeEdit()->setText(c.size);
            QListWidgetItem* current = w.FaceList()->currentItem();
            EXPECT_EQ(current ? current->text().toStdString() : "", c.row ? c.row : "") << c.face;
            w.FaceEdit()->setFocus();
            // Once round the dialog: every box and list takes the focus once.
            std::vector<QWidget*> visited;
            // After each Tab, both edits must still hold what was typed. A list gaining focus must
            // not replace them with its current row.
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visited.push_back(QApplication::focusWidget());
                EXPECT_EQ(w.FaceEdit()->text().toStdString(), c.face) << "after Tab " << i + 1;
                EXPECT_EQ(w.SizeEdit()->text().toStdString(), c.size) << c.face << " after Tab " << i + 1;
            }
            for (QWidget* list : {static_cast<QWidget*>(w.FaceList()), static_cast<QWidget*>(w.SizeList())})
                EXPECT_NE(std::find(visited.begin(), visited.end(), list), visited.end()) << c.face;
            current = w.FaceList()->currentItem();
            EXPECT_EQ(current ? current->text().toStdString() : "", c.row ? c.row : "") << c.face;
            w.OkButton()->click();
            // A refused OK leaves the chooser open, so reject closes it and Execute returns false.
            if (!c.accepted)
                w.reject();
        });
        EXPECT_EQ(d.Execute(), c.accepted) << c.face;
        if (c.accepted) {
            // The accepted name is the typed one, not the list row's name.
            EXPECT_EQ(d.Font()->Name(), c.face);
        }
    }
    EXPECT_EQ(shown.size(), 1u) << "the face that is not installed, refused";
}

TEST(FontDialog, RefusesTheEffectsOptionItDoesNotOffer)
{
    TFontDialog d;
    // With the options it was constructed with, Execute throws Exception instead of showing the
    // chooser.
    EXPECT_THROW(d.Execute(), Exception);
}

TEST(MessageBoxes, AnswerAsWindowsDoesAndShowTheirCaptionWhole)
{
    // A null presenter sends boxes to a real, modal QMessageBox. The previous presenter is
    // restored at the end.
    const MessageBoxPresenter previous = SetMessageBoxPresenter(nullptr);
    Application->Initialize(); // the real, modal message box
    struct Case {
        const char* name;
        UINT type;
        std::vector<std::string> buttons;
        std::function<void(QMessageBox&)> answer;
        int expected;
    };
    auto press = [](const char* text) {
        return [text](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) {
                if (b->text() == text)
                    b->click();
            }
        };
    };
    const Case cases[] = {
        {"OK", MB_OK, {"OK"}, [](QMessageBox& box) { box.buttons().front()->click(); }, IDOK},
        {"yes", MB_YESNO, {"はい", "いいえ"}, press("はい"), IDYES},
        {"no", MB_YESNO, {"はい", "いいえ"}, press("いいえ"), IDNO},
        {"closed", MB_YESNO, {"はい", "いいえ"}, [](QMessageBox& box) { box.close(); }, IDNO},
    };
    for (const Case& c : cases) {
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            std::vector<std::string> buttons;
            for (QAbstractButton* b : box.buttons())
                buttons.push_back(b->text().toStdString());
            std::sort(buttons.begin(), buttons.end());
            std::vector<std::string> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(buttons, expected) << c.name;
            EXPECT_EQ(box.windowTitle(), "Inkcast");
            // A window manager's title bar holds its icon and up to three buttons beside
            // the caption: 151 pixels left "Ink…st".
            EXPECT_GE(box.width(), 240) << c.name;
            c.answer(box);
        });
        EXPECT_EQ(MessageBoxA(nullptr, "処理が完了しました", "Inkcast", c.type), c.expected) << c.name;
    }
    // A button set that is not offered answers 0.
    EXPECT_EQ(MessageBoxA(nullptr, "?", "Inkcast", 0x3 /* MB_YESNOCANCEL */), 0) << "buttons not offered";
    SetMessageBoxPresenter(previous);
}

// Gives each test a created TForm1. It is destroyed and released before the base TearDown restores
// the presenter.
class MainWindowDialogs : public Dialogs {
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        form = std::make_unique<TForm1>(Application);
        form->DoCreate();
    }

    void TearDown() override
    {
        form->DoDestroy();
        form.reset();
        Dialogs::TearDown();
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowDialogs, ListDialogOpensAtTheListFilesFolder)
{
    fs::create_directory(dir / "sub");
    const std::string cwd = fs::current_path().string();
    struct Case {
        const char* name;
        std::string list;
        std::string folder;
        std::string file;
    };
    // Empty names, bare names and names in missing folders open in the current folder with an
    // empty name field. A file at the root opens at "/".
    const Case cases[] = {
        {"no list yet", "", cwd, ""},
        {"a file in a folder", dir / "sub/list.txt", dir / "sub", "list.txt"},
        {"a file in the root", "/list.txt", "/", "list.txt"},
        {"a missing folder", dir / "missing/list.txt", cwd, ""},
        {"a bare name", "list.txt", cwd, ""},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no earlier choice carries over.
        TForm1 window(Application);
        window.DoCreate();
        window.ListFileNameEdit->SetText(c.list);
        WhenModal<QFileDialog>([&](QFileDialog& w) {
            EXPECT_EQ(w.directory().absolutePath().toStdString(), c.folder) << c.name;
            EXPECT_EQ(NameField(w)->text().toStdString(), c.file) << c.name;
            w.reject();
        });
        window.ListOpenButton->Click();
        window.DoDestroy();
    }
}

TEST_F(MainWindowDialogs, ConfirmedListFileReachesTheWindowAndCancelChangesNothing)
{
    form->ListFileNameEdit->SetText(dir / "typed.txt");
    WhenModal<QFileDialog>([](QFileDialog& w) {
        NameField(w)->setText("other.txt");
        w.reject();
    });
    form->ListOpenButton->Click();
    // Cancelling leaves both the stored name and the edit at the typed text, even after another
    // name was typed in the dialog.
    EXPECT_EQ(Unit1Probe::ListFileName(*form), dir / "typed.txt");
    EXPECT_EQ(form->ListFileNameEdit->Text(), dir / "typed.txt");

    WriteBytes(dir / "list.txt", "a\n");
    WhenModal<QFileDialog>([](QFileDialog& w) {
        NameField(w)->setText("list.txt");
        PressOpen(w);
    });
    form->ListOpenButton->Click();
    EXPECT_EQ(Unit1Probe::ListFileName(*form), dir / "list.txt");
    EXPECT_EQ(form->ListFileNameEdit->Text(), dir / "list.txt");
    // An existing file accepted with Open reaches both the field and the edit, with no message.
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowDialogs, FontDisplayFollowsTheAcceptedFontOnly)
{
    WhenModal<FontChooser>([](FontChooser& w) {
        Choose(w, "IPA明朝", "20");
        w.reject();
    });
    form->FontSettingButton->Click();
    // A rejected chooser leaves the captions at the default font and size.
    EXPECT_EQ(form->FontFaceText->Caption(), "フォント名：ＭＳ Ｐゴシック");
    EXPECT_EQ(form->FontSizeText->Caption(), "サイズ：9");

    struct Case {
        std::string face;
        std::string size;
        std::string sizeText;
    };
    // 10.5 points are 14 pixels, which the window shows as 11 points.
    const Case cases[] = {{"IPA明朝", "10.5", "サイズ：11"}, {"@IPAゴシック", "200", "サイズ：200"}};
    for (const Case& c : cases) {
        WhenModal<FontChooser>([&](FontChooser& w) { Choose(w, c.face, c.size); });
        form->FontSettingButton->Click();
        EXPECT_EQ(form->FontFaceText->Caption(), "フォント名：" + c.face);
        EXPECT_EQ(form->FontSizeText->Caption(), c.sizeText);
        // The form's selected font is the dialog's own Font object, compared by address.
        EXPECT_EQ(Unit1Probe::SelectedFont(*form), form->FontDialog1->Font());
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Overwrite flag 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's file dialog keeps its history in the user's configuration: keep it here.
    TempDir config;
    // Overwritten, and the temporary folder lives until RUN_ALL_TESTS returns.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    TApplication app(argc, argv);
    // The message-box test expects this title on its box.
    app.SetTitle("Inkcast");
    return RUN_ALL_TESTS();
}
