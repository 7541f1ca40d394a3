/*
 * Loads the text-object file, from disk or from memory, into blocks and checks it against itself,
 * the scene and the font. Both read paths empty blocks first, let PresentationFile fill them, then
 * run checkNames. checkObjects and checkLetters are called separately once the scene and font
 * exist. Every report goes through userFileWarning, starting with fileName and the line of the
 * block or entry.
 */
#include "modes/TextObjects.h"

#include "core/Debug.h"
#include "core/NearestWord.h"
#include "modes/PresentationFile.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The letters of text that drawable refuses, each once, as a user reads them: a UTF-8
// sequence is one letter, a control character is written \t, \xNN.
std::vector<std::string> refusedLetters(const String& text, const std::function<bool(char)>& drawable)
{
    std::vector<std::string> letters;
    const char* c = text.getCString();
    for (int i = 0; i < text.getLength();) {
        int length = 1;
        // A byte of 0xC0 or above takes every continuation byte (top bits 10) after it into the
        // same letter, so a two-byte UTF-8 letter counts once. A stray continuation byte is a
        // letter of its own.
        if (static_cast<unsigned char>(c[i]) >= 0xC0)
            while (i + length < text.getLength() && (static_cast<unsigned char>(c[i + length]) & 0xC0) == 0x80)
                ++length;
        bool refused = false;
        // The letter is refused when any one of its bytes is refused.
        for (int k = 0; k < length; ++k)
            refused = refused || !drawable(c[i + k]);
        if (refused) {
            const std::string shown = visibleText(std::string(c + i, std::size_t(length)).c_str()).getCString();
            bool known = false;
            // A linear search keeps each letter once, in the order it first appears.
            for (const std::string& l : letters)
                known = known || l == shown;
            if (!known)
                letters.push_back(shown);
        }
        i += length;
    }
    return letters;
}

} // namespace

void TextObjects::read(const String& name)
{
    // Cleared first, so a failed load leaves no blocks and a second read does not add to the
    // first.
    blocks.clear();
    PresentationFile file(name + ".txt");
    if (file.load(name, "TextObjects")) {
        // fileName changes only when the load succeeds; otherwise it keeps its earlier value.
        fileName = file.getName();
        file.readInto(blocks);
        checkNames();
    }
}

void TextObjects::readText(const char* bytes, int size, const String& name)
{
    blocks.clear();
    fileName = name;
    PresentationFile file(name);
    file.setText(bytes, size);
    file.readInto(blocks);
    checkNames();
}

void TextObjects::checkNames() const
{
    std::map<std::string, std::vector<int>> blocksOf;
    // Indices are pushed in ascending order, so each name's last index is its last block in the
    // file.
    for (int i = 0; i < blocks.getSize(); ++i)
        blocksOf[blocks[i]->name.getCString()].push_back(i);
    for (int i = 0; i < blocks.getSize(); ++i) {
        // Said once for a name, at its last block: the one whose texts are shown.
        const std::vector<int>& same = blocksOf[blocks[i]->name.getCString()];
        if (same.size() < 2 || same.back() != i)
            continue;
        String lines;
        for (std::size_t k = 0; k + 1 < same.size(); ++k)
            lines += String(k == 0 ? "" : k + 2 == same.size() ? " and " : ", ") + blocks[same[k]]->line;
        const String those = String(same.size() == 2 ? "line " : "lines ") + lines;
        userFileWarning(fileName + " line " + blocks[i]->line + ": " + visibleText(blocks[i]->name) +
                        " names a block again (also on " + those + "); the texts of line " + blocks[i]->line +
                        " are shown, those of " + those + " nowhere");
    }
}

void TextObjects::checkObjects(const Array<String>& objectNames, const String& sceneName) const
{
    for (const SmartPtr<TextDescriptor>& block : blocks) {
        bool found = false;
        // Every object name is offered, even after an exact match, but the suggestion is used only
        // when no match was found.
        NearestWord nearest(block->name.getCString());
        for (const String& object : objectNames) {
            found = found || object == block->name;
            nearest.offer(object.getCString());
        }
        if (found)
            continue;
        userFileWarning(fileName + " line " + block->line + ": " + visibleText(block->name) + " is no object of the scene " +
                        sceneName + ", its texts are shown nowhere" +
                        (nearest.found() ? String("; did you mean ") + nearest.found() + "?" : String()));
    }
}

void TextObjects::checkLetters(const std::function<bool(char)>& drawable) const
{
    for (const SmartPtr<TextDescriptor>& block : blocks) {
        for (const SmartPtr<TextDescriptorEntry>& entry : block->entries) {
            const std::vector<std::string> letters = refusedLetters(entry->text, drawable);
            if (letters.empty())
                continue;
            String list;
            // One warning for each entry that has refused letters. It lists them all, with
            // singular or plural wording.
            for (std::size_t i = 0; i < letters.size(); ++i)
                list += String(i == 0 ? "" : ", ") + letters[i].c_str();
            userFileWarning(fileName + " line " + entry->line + ": " + visibleText(block->name) + ": \"" +
                            visibleText(entry->text) + "\": the font has no " + list +
                            (letters.size() == 1 ? "; it is left blank" : "; they are left blank"));
        }
    }
}
