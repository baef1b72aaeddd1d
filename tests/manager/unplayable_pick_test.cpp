#include "editor_page_fixture.h"
#include "manager/course_editor.h"
#include "manager/product_editor.h"
#include "platform/testing/platform_test.h"
#include "support/course_editor_probe.h"
#include "support/media_files.h"
#include "support/media_preview_probe.h"
#include "support/product_editor_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testenv::CMediaFile;

// Files that cannot play as videos, each with the words its box must give for why.
struct CUnplayable {
    CMediaFile kind;
    const char* name;
    const char* why;
};
const CUnplayable UNPLAYABLE[] = {
    {CMediaFile::CUT_VIDEO, "cut.mp4", "文件不完整"},
    {CMediaFile::SOUND_ONLY, "sound.mp4", "文件中只有声音，没有视频画面。"},
    {CMediaFile::COVER_ONLY, "cover.mp4", "文件中只有一张封面图片，没有视频画面。"},
};

// Picks each file through the dialog with the button, as the streamer does: a video that plays
// is previewed without a word; one that cannot play gets a box saying why and leaves the preview
// (and so what is stored) on the video picked before.
void ExpectUnplayableRefused(const std::filesystem::path& folder, CPushButton& pick,
                             const CMediaPreview& preview) {
    const std::string good = (folder / "good.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(CMediaFile::VIDEO, good));
    ptest::AnswerOpenFile(good);
    ptest::UserClick(pick);
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(preview.GetFile(), good);
    EXPECT_EQ(ptest::GetModalCalls().size(), 1u) << "a video that plays is taken without a box";
    for (const CUnplayable& c : UNPLAYABLE) {
        SCOPED_TRACE(c.name);
        const std::string bad = (folder / c.name).string();
        ASSERT_TRUE(testenv::MakeMediaFile(c.kind, bad));
        ptest::AnswerOpenFile(bad);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(pick);
        ASSERT_TRUE(ptest::WaitForPlayableChecks());
        const ptest::CModalCall& box = ptest::GetLastModalCall();
        EXPECT_EQ(box.caption, "信息:");
        EXPECT_NE(box.text.find(bad), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
        EXPECT_EQ(preview.GetFile(), good);
        EXPECT_EQ(CMediaPreviewProbe(preview).GetPlayer().GetUrl(), good);
    }
}

class CourseEditorPickTest : public CEditorPageTest<CCourseEditor> {};

TEST_F(CourseEditorPickTest, ASectionsVideoThatCannotPlayIsRefused) {
    ExpectUnplayableRefused(m_folder, CCourseEditorProbe(*m_editor).GetPickButton(),
                            CCourseEditorProbe(*m_editor).GetPreview());
}

class ProductEditorPickTest : public CEditorPageTest<CProductEditor> {};

TEST_F(ProductEditorPickTest, ASlotsVideoThatCannotPlayIsRefused) {
    ExpectUnplayableRefused(m_folder, CProductEditorProbe(*m_editor).GetPickButton(3),
                            CProductEditorProbe(*m_editor).GetSlotPreview(3));
}

} // namespace
