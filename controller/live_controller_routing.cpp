/*
 * Carries the events of the hosted panels (custom modules, magic sensing, nine grid, emoticon
 * editor and gallery) to the displays, the live room and the emoticon table. Each handler acts
 * only on tag 1, the tag the events get when they are bound at creation. Several results are not
 * applied inside the panel's event. They are posted to m_noticeReceiver as a code, two ints and an
 * optional CNoticeTexts, and OnNotice applies them on a later turn of the loop. Playing an
 * emoticon reads its stored JSON, makes it the current emoticon document, and then posts the show.
 */
#include "controller/emoticon_document.h"
#include "controller/live_controller_form.h"
#include "data/emoticon_table.h"
#include "displays/live_room_stage.h"
#include "platform/drawing/resources.h"
#include "platform/system/files.h"
#include "util/file_types.h"
#include "util/json_document.h"
#include "util/sql_statement.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The texts of a notice's object, or null when it carries no text list.
const std::vector<std::string>* GetNoticeTexts(const std::shared_ptr<CObjectBase>& object) {
    // dynamic_cast gives null both for a null object and for any other CObjectBase kind, so
    // callers need just one null check.
    const auto* texts = dynamic_cast<const CNoticeTexts*>(object.get());
    return texts != nullptr ? &texts->texts : nullptr;
}

} // namespace

int CLiveControllerForm::OnCustomModuleAdd(CObjectBase&, int tag, const CCustomModule& module) {
    // Events bound at construction carry tag 0 and do nothing here.
    if (tag != 1)
        return 0;
    switch (module.type) {
    case CCustomModule::TYPE_TEXT:
        m_customModuleDisplay.AddText(module.text, module.fontText,
                                      static_cast<std::uint32_t>(module.color));
        break;
    case CCustomModule::TYPE_PICTURE: {
        std::vector<std::uint8_t> bytes;
        ReadFileBytes(module.picturePath, bytes);
        m_customModuleDisplay.AddPicture(bytes, module.width, module.height,
                                         IsGifFile(module.picturePath) ? 1 : 0);
        break;
    }
    case CCustomModule::TYPE_VIDEO:
        // Videos go to the live room's players, not to the module display; with no room set, a
        // video module is dropped.
        if (CLiveRoomStage* room = m_room) {
            room->AddCustomVideo(module.videoPath, static_cast<int>(module.width),
                                 static_cast<int>(module.height));
        }
        break;
    default:
        break;
    }
    return 0;
}

int CLiveControllerForm::OnCustomModulesClear(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    // Both stores are cleared, matching the two places OnCustomModuleAdd puts a module: texts and
    // pictures in the display, videos in the room.
    m_customModuleDisplay.ClearAll();
    if (CLiveRoomStage* room = m_room)
        room->ClearCustomPlayers();
    return 0;
}

int CLiveControllerForm::OnMagicRuleText(CObjectBase&, int tag, const std::string& text,
                                         const std::string& fontText, int color) {
    if (tag == 1)
        m_magicDisplay.ShowRuleText(text, fontText, static_cast<std::uint32_t>(color));
    return 0;
}

int CLiveControllerForm::OnMagicRuleImage(CObjectBase&, int tag, const std::string& path,
                                          int brightness) {
    if (tag != 1)
        return 0;
    std::vector<std::uint8_t> bytes;
    // An empty path falls back to the built-in rule picture from resources; if that resource
    // yields no bytes, nothing is shown and the current rule image stays.
    if (path.empty()) {
        bytes = LoadResourceBytes(RESOURCE_MAGIC_RULE);
        if (bytes.empty())
            return 0;
    } else {
        ReadFileBytes(path, bytes);
    }
    m_magicDisplay.ShowRuleImage(bytes, brightness, IsGifFile(path) ? 1 : 0);
    return 0;
}

int CLiveControllerForm::OnMagicResult(CObjectBase&, int tag, const std::string& text,
                                       const std::string& fontText, int color, int seconds) {
    if (tag == 1)
        m_magicDisplay.ShowResult(text, fontText, static_cast<std::uint32_t>(color), seconds);
    return 0;
}

int CLiveControllerForm::OnMagicClear(CObjectBase&, int tag) {
    if (tag == 1)
        m_magicDisplay.Clear();
    return 0;
}

int CLiveControllerForm::OnNineGridMount(CObjectBase&, int tag, const std::string&, int roundNumber,
                                         const CTextArray& items) {
    if (tag == 1) {
        // The items are copied into a CNoticeTexts the notice owns, so the mount no longer depends
        // on the panel's array once this event returns.
        m_noticeReceiver.Post(NOTICE_NINEGRID_MOUNT, roundNumber, 0,
                              std::make_shared<CNoticeTexts>(items));
    }
    return 0;
}

int CLiveControllerForm::OnNineGridDraw(CObjectBase&, int tag, int, CPushButton& button, int mode) {
    if (tag == 1) {
        // Pumps messages until the draw is over; the display checks after every wait that the
        // grid it draws on is still mounted.
        m_nineGridDisplay.Draw(mode, button);
    }
    return 0;
}

int CLiveControllerForm::OnNineGridClear(CObjectBase&, int tag) {
    if (tag == 1)
        m_noticeReceiver.Post(NOTICE_NINEGRID_CLEAR, 0, 0, nullptr);
    return 0;
}

int CLiveControllerForm::OnEmoticonSaved(CObjectBase&, int tag, int kind, std::int32_t id,
                                         std::int32_t tileIndex, const std::string& name,
                                         const std::string& gifPath) {
    if (tag != 1)
        return 0;
    // The order is name first, then GIF path; OnNotice reads them by index and needs exactly two.
    // A kind other than added or changed posts nothing.
    auto texts = std::make_shared<CNoticeTexts>(std::vector<std::string>{name, gifPath});
    if (kind == EMOTICON_SAVED_ADDED)
        m_noticeReceiver.Post(NOTICE_EMOTICON_SAVED, id, 0, texts);
    else if (kind == EMOTICON_SAVED_CHANGED)
        m_noticeReceiver.Post(NOTICE_EMOTICON_CHANGED, id, tileIndex, texts);
    return 0;
}

int CLiveControllerForm::OnEmoticonPlay(CObjectBase&, int tag, std::int32_t id) {
    if (tag == 1)
        PlayEmoticon(id);
    return 0;
}

int CLiveControllerForm::OnEmoticonEdit(CObjectBase&, int tag, std::int32_t id,
                                        const std::string& documentText, std::int32_t tileIndex) {
    if (tag == 1)
        m_emoticonEditor.LoadForEdit(id, documentText, tileIndex);
    return 0;
}

void CLiveControllerForm::PlayEmoticon(std::int32_t id) {
    std::string text;
    {
        // Column 2 of the selected row holds the emoticon's JSON text. With no row, text stays
        // empty and goes to the parser as it is.
        CSqlStatement statement = SelectEmoticons(id);
        if (!statement.IsEmpty() && statement.Step() == SQL_STEP_ROW)
            text = statement.ColumnText(2);
        // The statement is finalized in its own scope before parsing, whatever the step returned.
        statement.Finalize();
    }
    CJsonDocument document;
    if (!document.Parse(text)) {
        ShowMessage(TEXT_EMOTICON_INCOMPLETE);
        return;
    }
    // The parsed document becomes the shared current emoticon. LoadCurrentEmoticonFields reads
    // from it, and ShowCurrentEmoticon later shows it, so this order is needed.
    SetCurrentEmoticonDocument(document);
    // The show is posted only when the fields load with result 1; any other result shows nothing
    // and gives no message.
    if (LoadCurrentEmoticonFields() == 1)
        m_noticeReceiver.Post(NOTICE_EMOTICON_SHOW, 0, 0, nullptr);
}

int CLiveControllerForm::MoveEmoticonToTop(CObjectBase&, int tag, std::int32_t id) {
    if (tag != 1)
        return 0;
    // The order column may hold anything: the top place stays a 32-bit number.
    const std::int32_t top =
        std::min(SelectMaxEmoticonOrder(), std::numeric_limits<std::int32_t>::max() - 1) + 1;
    // Only a successful update reports and posts the refresh that makes the gallery reorder its
    // tiles.
    if (UpdateEmoticonOrder(id, top)) {
        ShowMessage(TEXT_EMOTICON_TO_TOP_DONE);
        m_noticeReceiver.Post(NOTICE_EMOTICON_LIST_REFRESH, 0, 0, nullptr);
    }
    return 0;
}

int CLiveControllerForm::DeleteEmoticon(CObjectBase&, int tag, std::int32_t id) {
    if (tag != 1)
        return 0;
    // Any answer other than yes leaves the row in the table.
    if (MessageBox(TEXT_EMOTICON_DELETE_QUESTION, "询问:", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // The leading :: calls the table function of the same name, not this method.
    if (::DeleteEmoticon(id))
        m_noticeReceiver.Post(NOTICE_EMOTICON_DELETED, 0, 0, nullptr);
    return 0;
}

void CLiveControllerForm::HandleEmoticonDeleted() {
    // Removes the gallery's last tile; it runs from the deleted notice, after the table delete
    // succeeded.
    m_emoticonGallery.DropLastTile();
}

int CLiveControllerForm::OnNotice(CObjectBase& sender, int, int code, int int1, int int2,
                                  std::shared_ptr<CObjectBase> object) {
    // Only notices from the form's own receiver are handled; any other sender routed here returns
    // at once.
    if (&sender != &m_noticeReceiver)
        return 0;
    switch (code) {
    case NOTICE_EMOTICONS_RELOAD:
        // The editor is reset before the gallery reloads from the table.
        m_emoticonEditor.Reset();
        m_emoticonGallery.Reload();
        break;
    case NOTICE_EMOTICON_SAVED:
    case NOTICE_EMOTICON_CHANGED: {
        const std::vector<std::string>* texts = GetNoticeTexts(object);
        // A notice with no text list, or with other than two texts, is dropped.
        if (texts == nullptr || texts->size() != 2)
            break;
        if (code == NOTICE_EMOTICON_SAVED) {
            // int1 carries the new emoticon's id.
            m_emoticonGallery.AppendTile(int1, (*texts)[0], (*texts)[1]);
        } else if (CEmoticonTile* tile = m_emoticonGallery.GetTile(int2)) {
            // A tile index that no longer names a tile (the gallery changed meanwhile) is
            // dropped rather than written past the end.
            tile->SetEmoticon(int1, (*texts)[0], (*texts)[1], int2);
        }
        break;
    }
    case NOTICE_EMOTICON_LIST_REFRESH:
        m_emoticonGallery.RefreshTiles();
        break;
    case NOTICE_EMOTICON_DELETED:
        HandleEmoticonDeleted();
        break;
    case NOTICE_NINEGRID_CLEAR:
        m_nineGridDisplay.Clear();
        break;
    case NOTICE_NINEGRID_MOUNT: {
        const std::vector<std::string>* texts = GetNoticeTexts(object);
        // A list of fewer than eight texts is not mounted. A list of eight or more goes to
        // MountAndShow whole.
        if (texts == nullptr || texts->size() < 8)
            break;
        m_nineGridDisplay.MountAndShow(*texts);
        break;
    }
    case NOTICE_EMOTICON_SHOW:
        // Shows the document that PlayEmoticon made current before posting this notice.
        ShowCurrentEmoticon();
        break;
    default:
        break;
    }
    return 0;
}
