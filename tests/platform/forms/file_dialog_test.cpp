#include "platform/core/message_loop.h"
#include "platform/forms/file_dialog_base.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plumvane-dialog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "there.png") << "x";
        ASSERT_NE(m_form.Open(), 0);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The open-file dialog as the program's pickers set it up.
    CFileDialogBase MakeDialog() const {
        CFileDialogBase dialog;
        dialog.kind = CFileDialogBase::KIND_OPEN_FILE;
        dialog.pathMustExist = true;
        dialog.initialFolder = m_folder.string();
        dialog.filter = "所有图片文件|*.gif;*.bmp;*.png|GIF文件(*.gif)|*.gif|JPG文件(*.jpg;*.jpeg)|"
                        "*.jpg;*.jpeg|";
        return dialog;
    }

    fs::path m_folder;
    CWinForm m_form;
};

// Only the folder must exist: a missing file in an existing folder comes back as typed, while a
// name in a folder that does not exist is refused with a warning and nothing is chosen.
TEST_F(FileDialogTest, TypedNamesNeedAnExistingFolder) {
    const struct {
        const char* name;
        std::string typed;
        bool chosen;
    } cases[] = {
        {"existing file", (m_folder / "there.png").string(), true},
        {"missing file in an existing folder", (m_folder / "later.png").string(), true},
        {"missing folder", (m_folder / "nowhere" / "a.png").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = ptest::GetModalCalls().size();
        ptest::AnswerOpenFile(c.typed);
        if (!c.chosen)
            ptest::AnswerMessageBox(IDOK);
        CFileDialogBase dialog = MakeDialog();
        EXPECT_EQ(dialog.Show(&m_form), c.chosen);
        EXPECT_EQ(dialog.path, c.chosen ? c.typed : "");
        const auto& calls = ptest::GetModalCalls();
        ASSERT_EQ(calls.size(), before + (c.chosen ? 1 : 2));
        if (!c.chosen) {
            EXPECT_EQ(calls.back().kind, ptest::CModalCallKind::MESSAGE_BOX);
            EXPECT_NE(calls.back().text.find("路径不存在"), std::string::npos);
        }
    }
}

// What the streamer reads in the dialog: each filter exactly as its description (no pattern
// list repeated after it) and Qt's own captions in Chinese.
TEST_F(FileDialogTest, DialogReadsInChineseWithEachFilterAsDescribed) {
    QStringList filters;
    QString openCaption;
    PostToUiThread([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                filters << combo->itemText(i);
        if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            if (QPushButton* open = box->button(QDialogButtonBox::Open))
                openCaption = open->text();
        }
    });
    ptest::CancelOpenFile();
    CFileDialogBase dialog = MakeDialog();
    EXPECT_FALSE(dialog.Show(&m_form));
    EXPECT_EQ(filters,
              QStringList({QStringLiteral("所有图片文件"), QStringLiteral("GIF文件(*.gif)"),
                           QStringLiteral("JPG文件(*.jpg;*.jpeg)")}));
    EXPECT_TRUE(openCaption.contains(QStringLiteral("打开"))) << openCaption.toStdString();
}

} // namespace
