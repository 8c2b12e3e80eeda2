#pragma once
// Small helpers shared by the tests.
#include "schematic/core/lines.h"
#include "schematic/core/records.h"

#include <QString>

class QImage;
class QLabel;
class QRect;

#include <initializer_list>
#include <string>

namespace testutil {

// Folder of the checked-in fixtures.
std::string DataPath(const std::string& name);

// Whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Writes bytes to a file, creating it; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

// Removes a tree by its bytes, whatever its names and modes (unreadable folders included);
// the toolkit cannot remove names that are not valid UTF-8.
void RemoveTree(const std::string& root);

// Joins lines with CR LF after each, as the program writes text files.
std::string CrLf(std::initializer_list<const char*> lines);

// A line list of the given lines.
TLines Split(std::initializer_list<const char*> lines);

// What a caption that takes "&" as the mark of a mnemonic (a menu item, a tab, a button)
// shows: "&&" as "&", "&x" as an underlined "x", a last "&" not at all.
QString ShownCaption(const QString& caption);

// The label shows its text as written: as plain text, or as text that the label does not
// take for markup ("<b>" in a folder name would otherwise set the rest in bold).
bool ShowsAsWritten(const QLabel& label);

// The box of the pixels where two pictures of the same size differ (what was drawn on the
// one and not on the other); empty when they are equal.
QRect DifferenceBox(const QImage& drawn, const QImage& without);

// A shape record with the given fields.
inline TShapeRec Shape(int32_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style = 0,
                       int32_t selected = 0)
{
    return TShapeRec{kind, x1, y1, x2, y2, style, selected};
}

} // namespace testutil
