/*
 * Defines the static texts of the translation tests and registers the members of their types, so
 * that paths such as "records.[Iter].line" can find them by name.
 */
#include "tests/translation/translation_types.h"

#include "platform/reflect/registration.h"

std::string TtStatics::TEXT = "Progress - ";
std::vector<std::string> TtStatics::LINES = {"Woof", "Bark"};

// Here text is a property, read through Text and written through SetText.
DH_COMPONENT(TtLabel, platform::Component, (text, Text, SetText))
DH_COMPONENT(TtFancyLabel, TtLabel)
DH_COMPONENT(TtLabelFiller, platform::Component, text)
DH_TYPE(TtLine, speaker, line)
DH_COMPONENT(TtBarks, platform::Component, dogoDialogues, hellDialogue, records, byName, maybe,
             count, kind, (counted, Counted, SetCounted), (reads, Reads), title, Bark)
DH_TYPE(TtStatics, TEXT, LINES)
DH_ATTRIBUTE(TtStatics, TEXT, TranslateAttribute)
DH_ATTRIBUTE(TtStatics, LINES, TranslateAttribute, "[Iter]")
