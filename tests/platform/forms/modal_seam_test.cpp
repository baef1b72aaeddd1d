/*
 * Tests the modal seam that tests use in place of real dialogs. Answers queued with the ptest
 * Answer and Cancel calls are taken in order by message boxes, file and font dialogs and the
 * colour chooser. Every call is recorded in GetModalCalls. A modal with no fitting answer fails
 * the test without stopping it and is answered No. Balloon tips, opened documents and started
 * programs are recorded with scripted results.
 */
#include "platform/controls/common_dialogs.h"
#include "platform/controls/edit_box.h"
#include "platform/core/message_loop.h"
#include "platform/forms/file_dialog_base.h"
#include "platform/forms/win_form.h"
#include "platform/system/shell.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ModalSeamTest, ScriptedAnswersAreTakenInOrderAndRecorded) {
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    // The queue order must match the call order below: box, open file, cancelled open, font,
    // colour.
    ptest::AnswerMessageBox(IDYES);
    ptest::AnswerOpenFile("/tmp/a.png");
    ptest::CancelOpenFile();
    ptest::AnswerFont({"宋体", 12, true, false, true, false});
    ptest::AnswerColor(0x0000FF);

    EXPECT_EQ(form.MessageBox("是否必须调用?", "询问:", MB_YESNO | MB_ICONQUESTION), IDYES);
    CFileDialogBase open;
    open.filter = "GIF文件(*.gif)|*.gif";
    open.initialFolder = "/tmp";
    EXPECT_TRUE(open.Show(&form));
    EXPECT_EQ(open.path, "/tmp/a.png");
    CFileDialogBase cancelled;
    EXPECT_FALSE(cancelled.Show(&form));
    EXPECT_TRUE(cancelled.path.empty());
    CFileDialogBase font;
    font.kind = CFileDialogBase::KIND_FONT;
    font.title = "字体选择";
    EXPECT_TRUE(font.Show(&form));
    EXPECT_EQ(font.font.face, "宋体");
    EXPECT_EQ(font.font.sizePt, 12);
    EXPECT_TRUE(font.font.underline);
    std::uint32_t color = 0;
    EXPECT_TRUE(ChooseColorDialog(&form, color));
    EXPECT_EQ(color, 0x0000FFu);

    const auto& calls = ptest::GetModalCalls();
    // One record per answer; calls[2] is the cancelled dialog, which has no filter or folder set.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].caption, "询问:");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].filter, "GIF文件(*.gif)|*.gif");
    EXPECT_EQ(calls[1].initialFolder, "/tmp");
    EXPECT_EQ(calls[3].caption, "字体选择");
    // Nothing may stay queued, or a later test would take a leftover answer.
    EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
}

TEST(ModalSeamTest, AnUnexpectedModalFailsTheTestAndAnswersNo) {
    int answer = 0;
    // No answer is queued, so the seam records a non-fatal failure, which the macro expects, and
    // answers No.
    EXPECT_NONFATAL_FAILURE(answer = AskYesNo(nullptr, "删除?") ? IDYES : IDNO,
                            "Unexpected message box");
    EXPECT_EQ(answer, IDNO);
    // The open-file answer does not fit the message box, so the box fails. The answer stays queued
    // and is taken by the dialog below, which therefore returns true.
    ptest::AnswerOpenFile("/tmp/x.wav"); // an answer of another kind does not fit a box
    EXPECT_NONFATAL_FAILURE(ShowMessageBox(nullptr, "信息", "信息:", MB_OK),
                            "another kind of answer is next");
    CFileDialogBase dialog;
    EXPECT_TRUE(dialog.Show(nullptr));
    // Two unexpected boxes plus the dialog that took the leftover answer.
    ASSERT_EQ(ptest::GetModalCalls().size(), 3u);
    EXPECT_TRUE(ptest::GetModalCalls()[0].unexpected);
    EXPECT_TRUE(ptest::GetModalCalls()[1].unexpected);
}

TEST(ModalSeamTest, BalloonsPagesAndProgramsAreRecorded) {
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    CEditBox edit;
    ASSERT_TRUE(edit.Create(form, 0, 0, 50, 20));
    edit.ShowBalloonTip("提示:", "请输入名称");
    ASSERT_EQ(ptest::GetBalloons().size(), 1u);
    EXPECT_EQ(ptest::GetBalloons()[0].control, edit.GetHandle());
    EXPECT_EQ(ptest::GetBalloons()[0].text, "请输入名称");

    int notOpened = 0;
    OpenDocument("https://example.com/help", [&notOpened] { ++notOpened; });
    // The false result applies to the second OpenDocument only; the first keeps the default and
    // never calls its callback.
    ptest::SetOpenDocumentResult(false);
    OpenDocument("https://example.com/other", [&notOpened] { ++notOpened; });
    EXPECT_EQ(notOpened, 0) << "the verdict comes on a later turn, as the opener's";
    // Running the loop delivers the queued verdicts: one failure, so the counter reaches 1.
    ptest::RunUntilIdle();
    EXPECT_EQ(notOpened, 1);
    ptest::SetRunProgramResult(false);
    // A path of the test's own (its private home): were the seam ever to let the start through,
    // nothing another user could put there would run.
    const std::string installer = std::string(std::getenv("HOME")) + "/installer";
    EXPECT_FALSE(RunProgram(installer));
    // Both documents are recorded in order, including the one reported as not opened.
    EXPECT_EQ(ptest::GetOpenedDocuments(),
              std::vector<std::string>({"https://example.com/help", "https://example.com/other"}));
    EXPECT_EQ(ptest::GetStartedPrograms(), std::vector<std::string>({installer}));
}

// The seam answers a box that is really on screen, from inside its own loop: work posted before
// the box is served while it is open, as it is for a user reading it.
TEST(ModalSeamTest, BoxesAndFileDialogsRunTheirOwnLoopOnScreen) {
    CWinForm form;
    ASSERT_NE(form.Open(), 0);
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*show)(CWinForm& owner);
    } cases[] = {
        {"message box",
         [](CWinForm& owner) {
             ptest::AnswerMessageBox(IDYES);
             return owner.MessageBox("是否安装更新?", "询问:", MB_YESNO | MB_ICONQUESTION) == IDYES;
         }},
        {"open-file dialog",
         [](CWinForm& owner) {
             ptest::AnswerOpenFile("/tmp/a.png");
             CFileDialogBase dialog;
             return dialog.Show(&owner) && dialog.path == "/tmp/a.png";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seenOnScreen;
        // Posted before the box opens, this runs inside the box's own loop and records the class
        // of the visible modal widget.
        PostToUiThread([&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
                seenOnScreen = modal->metaObject()->className();
        });
        EXPECT_TRUE(c.show(form));
        EXPECT_FALSE(seenOnScreen.empty());
        // Once the answer is given, the box is closed and no modal widget remains.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
