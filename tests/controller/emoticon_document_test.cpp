/*
 * Tests how emoticons are placed on a 450 x 800 canvas and how a stored emoticon document plays.
 * Two pure functions are checked first: the placement of a picture and the shrink factor in
 * thousandths. The playback tests then go through the controller's order of steps. A JSON document
 * is parsed and set as current, and its fields are loaded into the shared current emoticon.
 * Showing that emoticon adds a sprite on the emoticon layer and may play a sound. Lifetimes are
 * measured in virtual time, and sounds are read back from the fake player.
 */
#include "emoticon_fixture.h"

#include "controller/emoticon_document.h"
#include "displays/layers.h"
#include "platform/system/files.h"
#include "platform/testing/virtual_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace {

using emotest::CBytes;
using emotest::SolidGif;
using emotest::ToneWav;

// Each side is placed on its own: a side up to 400 is centred at full scale, so a width of 300
// gives x = (450 - 300) / 2 = 75; a longer side is shrunk to 400 and set at 25 or 200, so a height
// of 900 gives 400 x 1000 / 900 = 444.
TEST(EmoticonPlacementTest, CentresSmallSidesAndShrinksLargeOnes) {
    struct Case {
        int w, h;
        CEmoticonPlacement expected;
    };
    const Case cases[] = {
        {300, 200, {75, 300, 1000, 1000}}, {450, 900, {25, 200, 888, 444}},
        {401, 401, {25, 200, 997, 997}},   {800, 300, {25, 250, 500, 1000}},
        {1, 1, {224, 399, 1000, 1000}},    {500, 625, {25, 200, 800, 640}},
        {0, 0, {225, 400, 1000, 1000}},
    };
    for (const Case& c : cases) {
        const CEmoticonPlacement p = ComputeEmoticonPlacement(c.w, c.h, 450, 800);
        EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.xScale, c.expected.xScale) << c.w << "x" << c.h;
        EXPECT_EQ(p.yScale, c.expected.yScale) << c.w << "x" << c.h;
    }
}

TEST(EmoticonPlacementTest, ShrinkSnapsAQuotientJustBelowAWholeNumber) {
    // 400 / 401 stays 997; a quotient like 999.9999995 must count as 1000.
    EXPECT_EQ(ComputeShrinkPermille(400, 401), 997);
    // Other quotients are truncated, so 400 / 800 gives 500 and 400 / 401 gives 997.
    EXPECT_EQ(ComputeShrinkPermille(400, 800), 500);
    EXPECT_EQ(ComputeShrinkPermille(999999999, 1000000000), 1000);
}

class EmoticonPlaybackTest : public emotest::CEmoticonTest {
protected:
    void SetUp() override {
        CEmoticonTest::SetUp();
        // The canvas is 450 x 800, the same size the placement tests use, so a 300 x 200 GIF lands
        // at 75, 300.
        ASSERT_TRUE(m_canvas.Create(m_host, 0, 0, 450, 800));
        SetCurrentEmoticonCanvas(m_canvas);
        m_gif = WriteFile("smile.gif", SolidGif(300, 200, 3, 100));
        m_wav = WriteFile("smile.wav", ToneWav(0x90));
    }

    // Plays a stored document the way the controller does.
    void Play(const std::string& documentText) {
        CJsonDocument document;
        ASSERT_TRUE(document.Parse(documentText));
        SetCurrentEmoticonDocument(document);
        EXPECT_EQ(LoadCurrentEmoticonFields(), 1);
        ShowCurrentEmoticon();
    }

    // Keeps only sprites on the emoticon layer, in the order the canvas lists them.
    std::vector<CSpriteRecord> Emoticons() const {
        std::vector<CSpriteRecord> found;
        for (const CSpriteRecord& sprite : m_canvas.ListSprites())
            if (sprite.layer == LAYER_EMOTICON)
                found.push_back(sprite);
        return found;
    }

    CAnimationCanvas m_canvas;
    std::string m_gif;
    std::string m_wav;
};

TEST_F(EmoticonPlaybackTest, ShowsAnUnnamedTintedSpriteAtItsPlace) {
    // The arguments after the two paths fill sfbl, ys, bscd, type and value in that order, the
    // same mapping the round-trip test checks by name.
    Play(Document("笑脸", m_gif, "", 1000, -1, 50, 1, 1));
    const auto sprites = Emoticons();
    ASSERT_EQ(sprites.size(), 1U);
    EXPECT_EQ(sprites[0].name, "");
    EXPECT_EQ(sprites[0].x, 75);
    EXPECT_EQ(sprites[0].y, 300);
    EXPECT_EQ(sprites[0].scaleX, 1000);
    EXPECT_EQ(sprites[0].scaleY, 1000);
    // A ys of -1 gives an all-ones tint colour, and bscd 50 becomes a tint of 50 percent.
    EXPECT_EQ(sprites[0].tintColor, 0xFFFFFFFFU);
    EXPECT_EQ(sprites[0].tintPercent, 50);
    EXPECT_TRUE(sprites[0].animate);
    // The description is empty again between shows.
    EXPECT_FALSE(GetCurrentEmoticon().sprite.HasPicture());
    EXPECT_TRUE(GetCurrentEmoticon().sprite.GetSound().empty());
}

TEST_F(EmoticonPlaybackTest, LifeModeSetsPassesOrLifetime) {
    struct Case {
        int type, value;
        int loopCount;
        std::int64_t lifetimeMs;
    };
    const Case cases[] = {
        {1, 1, 1, 0},
        {2, 5, 5, 0},
        {3, 7, 0, 7000},
        {3, 0, 0, 0},
        {0, 9, 0, 0},              // no life mode: stays
        {3, 99999999, 0, 3600000}, // a stored value past the range is cut, not overflowed
        {3, -5, 0, 0},
    };
    for (const Case& c : cases) {
        // The canvas is emptied before each case, so Emoticons() finds only that case's sprite.
        for (const CSpriteRecord& sprite : m_canvas.ListSprites())
            m_canvas.RemoveSprite(sprite.id);
        Play(Document("笑脸", m_gif, "", 1000, 0, 0, c.type, c.value));
        const auto sprites = Emoticons();
        ASSERT_EQ(sprites.size(), 1U) << c.type << "/" << c.value;
        EXPECT_EQ(sprites[0].loopCount, c.loopCount) << c.type << "/" << c.value;
        EXPECT_EQ(sprites[0].lifetimeLeftMs, c.lifetimeMs) << c.type << "/" << c.value;
    }
}

TEST_F(EmoticonPlaybackTest, PassesAndSecondsEndTheSprite) {
    Play(Document("五次", m_gif, "", 1000, 0, 0, 2, 5));
    Play(Document("七秒", m_gif, "", 1000, 0, 0, 3, 7));
    Play(Document("常驻", m_gif, "", 1000, 0, 0, 3, 0));
    ASSERT_EQ(Emoticons().size(), 3U);
    // One pass of the three-frame GIF takes 300 ms.
    ptest::AdvanceVirtualTime(1200);
    EXPECT_EQ(Emoticons().size(), 3U);
    // By 7200 ms the five-pass sprite (1500 ms) and the seven-second one are gone; the mode-3
    // sprite with value 0 is still there after an hour.
    ptest::AdvanceVirtualTime(6000);
    EXPECT_EQ(Emoticons().size(), 1U);
    ptest::AdvanceVirtualTime(3600 * 1000);
    EXPECT_EQ(Emoticons().size(), 1U);
}

TEST_F(EmoticonPlaybackTest, EveryPlayStacksANewSpriteOnTop) {
    const std::string text = Document("笑脸", m_gif, "", 1000, 0, 0, 3, 0);
    Play(text);
    Play(text);
    Play(text);
    const auto sprites = Emoticons();
    ASSERT_EQ(sprites.size(), 3U);
    // Sprite ids rise with each play, so the later sprite lies above the earlier one.
    EXPECT_LT(sprites[0].id, sprites[1].id);
    EXPECT_LT(sprites[1].id, sprites[2].id);
}

// The sound plays from its file, read as it plays (never whole on the UI thread), and only for
// an emoticon that has one.
TEST_F(EmoticonPlaybackTest, SoundPlaysOnlyForAnEmoticonWithOne) {
    Play(Document("有声", m_gif, m_wav, 1000, 0, 0, 1, 1));
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    const std::vector<ptest::CPlayedSound> heard = {{m_wav, {}}};
    EXPECT_EQ(ptest::GetPlayedSounds(), heard);
    // The next emoticon without a sound must not replay the last one.
    Play(Document("无声", m_gif, "", 1000, 0, 0, 1, 1));
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    EXPECT_EQ(ptest::GetPlayedSounds(), heard);
    // A sound file that cannot be read, or is no sound: shown, silent.
    const std::string notASound = WriteFile("note.wav", CBytes{'R', 'I', 'F', 'F', 0, 0});
    for (const std::string& silent :
         {(m_root / "missing.wav").string(), m_root.string(), notASound}) {
        Play(Document("坏声", m_gif, silent, 1000, 0, 0, 1, 1));
        ASSERT_TRUE(ptest::WaitForSoundAnswer());
        EXPECT_EQ(ptest::GetPlayedSounds(), heard) << silent;
    }
    // Five sprites: the two sounded and unsounded plays, plus the three silent ones.
    EXPECT_EQ(Emoticons().size(), 5U);
}

// A sound larger than any file the program reads whole (a 7-minute CD-quality WAV is 74 MB)
// plays all the same: loading the emoticon only checks its path, and the sound travels to the
// player as the path, read as it plays.
TEST_F(EmoticonPlaybackTest, ALargeSoundPlaysFromItsFile) {
    // 80 << 20 is 83,886,080 bytes of sample data.
    constexpr std::uint32_t dataBytes = 80u << 20;
    const std::string large = WriteFile("large.wav", wavmake::MakeWav(1, 2, 16, dataBytes, 4000));
    // The rest of the samples as a sparse run of silence, so the test takes no disk.
    std::filesystem::resize_file(large, 44 + dataBytes);
    ASSERT_GT(std::filesystem::file_size(large), LIMIT_MEDIA_FILE_BYTES);
    Play(Document("长声", m_gif, large, 1000, 0, 0, 1, 1));
    EXPECT_EQ(GetCurrentEmoticon().soundFile, large);
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    const std::vector<ptest::CPlayedSound> heard = {{large, {}}};
    EXPECT_EQ(ptest::GetPlayedSounds(), heard);
    CSoundPlayer::Stop();
}

TEST_F(EmoticonPlaybackTest, UnreadableGifStillPlaysItsSoundAtTheCentre) {
    // With no readable GIF the picture counts as 0 x 0, so it is placed at the centre, 225 by 400,
    // as in the placement table.
    Play(Document("无图", (m_root / "missing.gif").string(), m_wav, 1000, 0, 0, 1, 1));
    ASSERT_TRUE(ptest::WaitForSoundAnswer());
    EXPECT_EQ(ptest::GetPlayedSounds().size(), 1U);
    EXPECT_EQ(GetCurrentEmoticon().x, 225);
    EXPECT_EQ(GetCurrentEmoticon().y, 400);
}

TEST_F(EmoticonPlaybackTest, CanvasWithoutWindowShowsNothingAndResetsTheDescription) {
    // A default-made canvas has no window, so the show adds no sprite and plays no sound, but it
    // still empties the description.
    SetCurrentEmoticonCanvas(CAnimationCanvas());
    Play(Document("笑脸", m_gif, m_wav, 1000, 0, 0, 1, 1));
    EXPECT_TRUE(Emoticons().empty());
    EXPECT_TRUE(ptest::GetPlayedSounds().empty());
    EXPECT_FALSE(GetCurrentEmoticon().sprite.HasPicture());
}

TEST_F(EmoticonPlaybackTest, DocumentRoundTripsThroughTheFields) {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    current.document.Reset();
    current.name = "笑脸";
    current.gifPath = m_gif;
    current.audioPath = m_wav;
    current.sfbl = 550;
    current.ys = -1;
    current.bscd = 30;
    current.type = 2;
    current.value = 7;
    const std::string text = BuildCurrentEmoticonDocument().ToText();

    // The current emoticon is reset first, so every value checked below must come from the parsed
    // text.
    current = CCurrentEmoticon();
    CJsonDocument parsed;
    ASSERT_TRUE(parsed.Parse(text));
    SetCurrentEmoticonDocument(parsed);
    LoadCurrentEmoticonFields();
    EXPECT_EQ(current.name, "笑脸");
    EXPECT_EQ(current.gifPath, m_gif);
    EXPECT_EQ(current.audioPath, m_wav);
    EXPECT_EQ(current.gifBytes, SolidGif(300, 200, 3, 100));
    EXPECT_EQ(current.soundFile, m_wav);
    EXPECT_EQ(current.sfbl, 550);
    EXPECT_EQ(current.ys, -1);
    EXPECT_EQ(current.bscd, 30);
    EXPECT_EQ(current.type, 2);
    EXPECT_EQ(current.value, 7);
}

TEST_F(EmoticonPlaybackTest, MissingKeysReadAsEmptyAndTextNumbersAsNumbers) {
    CJsonDocument parsed;
    // Keys not in the document read as empty text or zero, and a number stored as text, like "12",
    // is read as that number.
    ASSERT_TRUE(parsed.Parse(R"({"name":"半","value":"12"})"));
    SetCurrentEmoticonDocument(parsed);
    LoadCurrentEmoticonFields();
    const CCurrentEmoticon& current = GetCurrentEmoticon();
    EXPECT_EQ(current.name, "半");
    EXPECT_EQ(current.gifPath, "");
    EXPECT_TRUE(current.gifBytes.empty());
    EXPECT_EQ(current.type, 0);
    EXPECT_EQ(current.ys, 0);
    EXPECT_EQ(current.value, 12);
}

// Documents come from live.db: numbers beyond what the editor writes are held to its ranges as
// they are read, before the canvas computes with them.
TEST_F(EmoticonPlaybackTest, StoredNumbersAreHeldToTheEditorsRanges) {
    struct Case {
        int sfbl, ys, bscd, value;
        int heldSfbl, heldYs, heldBscd, heldValue;
    };
    const Case cases[] = {
        {2147483647, 2147483647, 2147483647, 2147483647, 1000, 0xFFFFFF, 100, 3600},
        {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 0, -1, 0, 0},
        {550, 0x00FF8000, 30, 7, 550, 0x00FF8000, 30, 7},
        {0, -1, 0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        CJsonDocument parsed;
        ASSERT_TRUE(parsed.Parse(Document("笑", m_gif, "", c.sfbl, c.ys, c.bscd, 2, c.value)));
        SetCurrentEmoticonDocument(parsed);
        LoadCurrentEmoticonFields();
        const CCurrentEmoticon& current = GetCurrentEmoticon();
        EXPECT_EQ(current.sfbl, c.heldSfbl) << c.sfbl;
        EXPECT_EQ(current.ys, c.heldYs) << c.ys;
        EXPECT_EQ(current.bscd, c.heldBscd) << c.bscd;
        EXPECT_EQ(current.value, c.heldValue) << c.value;
    }
}

} // namespace
