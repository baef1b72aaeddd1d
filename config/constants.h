#pragma once

#include <string>
#include <vector>

// Program-wide fixed texts. They are built before the entry runs and never change. Texts marked
// "base64" hold the standard base64 of their UTF-16LE bytes and are read through
// DecodeBase64Text where they are used; format texts carry one "{0}" that the user replaces by
// plain text replacement.

extern const std::string g_productName;    // base64 of "Plumvane"
extern const std::string g_configFileName; // "config.ini", beside the program

extern const std::string g_dataManagerTitle;  // + "-" + product name
extern const std::string g_controllerCaption; // base64 of "直播控制器-Plumvane"
extern const std::string g_aboutTitle;        // + "-" + product name
extern const std::string g_versionText;       // the running version
extern const std::string g_helpPageAddress;   // usage help, opened in the browser
extern const std::string g_updateDocumentAddress;

// Magic-sensing game: the rule shown when none is stored, and the answers it draws from.
extern const std::string g_magicDefaultRule;
// Every answer followed by "|", answers separated by CR LF; repeated answers are separate
// entries on purpose, which makes them likelier. Read it through LoadMagicAnswerPhrases.
extern const std::string g_magicAnswerPhrases;

// Product panel price label: its "0" is replaced by the product's price text.
extern const std::string g_referencePriceText;

// Update panel labels.
extern const std::string g_updateNameFormat;    // product name
extern const std::string g_updateVersionFormat; // g_versionText
extern const std::string g_updateLatestFormat;  // the new version's display text
extern const std::string g_updateDateFormat;    // release date
extern const std::string g_updateSizeFormat;    // installer size in MB
extern const std::string g_updateNotesFormat;   // replaced by "", the notes follow on new lines

// The answers of g_magicAnswerPhrases in stored order: line breaks removed, split at "|", each
// part trimmed of characters of code 32 or below, empty parts skipped. Gives the same list on
// every call.
std::vector<std::string> LoadMagicAnswerPhrases();
