/*
 * Tests how font faces map to installed families and back, and whether the real Qt font dialog,
 * confirmed untouched, returns its preset unchanged. The helper takes the modal hook out so that
 * Show opens the real dialog. It then queues a zero-delay timer that accepts whatever dialog is
 * modal, and restores the hook once Show returns.
 */
#include "platform/drawing/font_internal.h"
#include "platform/forms/file_dialog_base.h"
#include "platform/hooks/platform_hooks.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Runs the real Qt font dialog (the modal seam stepped aside) and confirms it unchanged, as a
// streamer who opens the chooser and presses OK does.
CFileDialogBase::CFontPart
ConfirmRealFontDialogUnchanged(const CFileDialogBase::CFontPart& preset) {
    auto& hooks = GetPlatformHooks();
    // std::exchange saves the seam and clears it in one step. The hook is put back before any
    // check, so later tests get the seam back even when this one fails.
    auto savedModal = std::exchange(hooks.modal, nullptr);
    CFileDialogBase dialog;
    dialog.kind = CFileDialogBase::KIND_FONT;
    dialog.font = preset;
    // A zero-delay timer fires only once an event loop runs, here the dialog's own modal loop
    // inside Show, so accept acts as pressing OK on the open dialog.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->accept();
    });
    const bool confirmed = dialog.Show(nullptr);
    hooks.modal = std::move(savedModal);
    EXPECT_TRUE(confirmed);
    return dialog.font;
}

TEST(FontDialogTest, SongFaceRoundTripsThroughTheInstalledFamily) {
    // Both the CN and TW families map back to the Song face; a family without a mapping passes
    // through unchanged in both directions.
    EXPECT_EQ(ToInstalledFamily("宋体"), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(FromInstalledFamily(QStringLiteral("AR PL UMing CN")), "宋体");
    EXPECT_EQ(FromInstalledFamily(QStringLiteral("AR PL UMing TW")), "宋体");
    EXPECT_EQ(ToInstalledFamily("DejaVu Sans"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(FromInstalledFamily(QStringLiteral("DejaVu Sans")), "DejaVu Sans");
}

TEST(FontDialogTest, ConfirmingUnchangedKeepsFaceAndStyles) {
    struct CCase {
        const char* name;
        CFileDialogBase::CFontPart preset;
    };
    // The fields run face, size in points, bold, italic, underline, strikeout; each case sets a
    // different pair of styles so a lost flag shows.
    const CCase cases[] = {
        {"song, bold and underlined", {"宋体", 12, true, false, true, false}},
        {"song, italic and struck", {"宋体", 20, false, true, false, true}},
        {"song, plain", {"宋体", 13, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = ConfirmRealFontDialogUnchanged(c.preset);
        EXPECT_EQ(chosen.face, c.preset.face);
        EXPECT_EQ(chosen.sizePt, c.preset.sizePt);
        EXPECT_EQ(chosen.bold, c.preset.bold);
        EXPECT_EQ(chosen.italic, c.preset.italic);
        EXPECT_EQ(chosen.underline, c.preset.underline);
        EXPECT_EQ(chosen.strikeout, c.preset.strikeout);
    }
}

} // namespace
