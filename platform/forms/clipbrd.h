// The clipboard of the class library, over the system clipboard.
//
// What goes on it: text as plain text; a bitmap as image data (for other programs) and as the bytes of
// its .bmp file (for this one: pixels, depth and colour table come back exactly); a metafile as an .emf
// file (image/emf) and, for programs that take no metafiles, as image data drawn from it. What it offers is
// listed in the clipboard's own order as the classic format numbers below.
#pragma once

#include "platform/classes/classes.h"
#include "platform/windows/wintypes.h"

#include <memory>
#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

// The standard clipboard formats that this clipboard tells apart.
enum : UINT {
    CF_TEXT = 1,
    CF_BITMAP = 2,
    CF_METAFILEPICT = 3,
    CF_PALETTE = 9,
    CF_ENHMETAFILE = 14,
};

inline constexpr char SIconToClipboard[] = "Clipboard does not support Icons";

class TClipboard : public TPersistent {
    T_CLASS(TClipboard, TPersistent)
public:
    TClipboard();
    ~TClipboard() override;

    // Opens are counted: what is put on the clipboard while it is open appears there, all together, at
    // the outermost Close. Outside Open/Close every change appears at once. Raises EClipboardException
    // "Cannot open clipboard" when the program has no clipboard (no GUI application).
    void Open();
    void Close();
    bool IsOpen() const { return FOpenRefCount > 0; }
    // Empties the clipboard.
    void Clear();

    bool HasFormat(UINT format) const;
    // The formats offered, each once, in the clipboard's order; CF_PALETTE follows the CF_BITMAP of a
    // bitmap with a colour table.
    int FormatCount() const;
    UINT Formats(int index) const;

    // The text on the clipboard (empty when there is none); setting it replaces everything else.
    std::string AsText() const;
    void SetAsText(const std::string& value);

    // From a picture or a graphic: the clipboard is emptied and the graphic is put on it (a picture
    // without one leaves it empty). A bitmap goes as CF_BITMAP (with CF_PALETTE when it has a colour
    // table), a metafile as CF_ENHMETAFILE with a bitmap rendering; an icon raises EInvalidGraphic
    // "Clipboard does not support Icons", the clipboard left empty.
    // nil empties it.
    void Assign(TPersistent* source) override;

protected:
    // Into a picture, a bitmap or a metafile: the first format of the clipboard's order that it can hold
    // (CF_BITMAP as a bitmap, CF_ENHMETAFILE and CF_METAFILEPICT as a metafile) is loaded. None:
    // EInvalidGraphic "Invalid clipboard format"; damaged data: the graphic's own error. Either way the
    // destination is unchanged.
    void AssignTo(TPersistent* dest) override;

private:
    // The content being built while open, and what reads see.
    struct TPending;
    // A change outside Open/Close is a change of its own.
    void BeginChange();
    void EndChange();

    int FOpenRefCount = 0;
    std::unique_ptr<TPending> FPending;
};

// The program's clipboard object, made on first use.
TClipboard* Clipboard();

} // namespace tavrin

#pragma GCC visibility pop
