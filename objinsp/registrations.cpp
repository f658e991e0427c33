/*
 * Sets up the tables the inspector works from and takes its shared objects down again. Start-up
 * makes the drawer registry and the cursor strip first, then registers the property editors, one
 * component editor and two value-list drawers. Closing frees only the two objects made here; the
 * editor registrations are not undone.
 */
#include "objinsp/registrations.h"

#include "objinsp/drawers.h"
#include "picedit/picedit.h"
#include "platform/designer/stdeditors.h"
#include "platform/forms/mplayer.h"

namespace tavrin {

TStringList* ValueListDrawers = nullptr;
TBitmap* CursorImages = nullptr;

static void RegisterEditors() {
    // TFontName and TFontCharset get these editors only as the Name and Charset of a TFont,
    // because a class is given with them.
    RegisterPropertyEditor(TypeInfo<TFontName>(), TFont::StaticClass(), "Name",
                           TFontNameProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TFontCharset>(), TFont::StaticClass(), "Charset",
                           TFontCharsetProperty::StaticClass());
    // Input-method names are text like any other: the string editor reads and writes them.
    RegisterPropertyEditor(TypeInfo<TImeName>(), nullptr, "", TStringProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TColor>(), nullptr, "", TColorProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TFont*>(), nullptr, "", TFontProperty::StaticClass());
    // The names given with these four are dropped by the registry (no component class): the editors
    // serve every property of their types.
    RegisterPropertyEditor(TypeInfo<TCursor>(), nullptr, "Cursor", TCursorProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TCaption>(), nullptr, "Caption", TCaptionProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TModalResult>(), nullptr, "ModalResult",
                           TModalResultProperty::StaticClass());
    // Plain strings are everywhere, so class and property name narrow this entry: FileName of a
    // TMediaPlayer gets the file-name editor, other strings keep theirs.
    RegisterPropertyEditor(TypeInfo<std::string>(), TMediaPlayer::StaticClass(), "FileName",
                           TMPFilenameProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TTabOrder>(), nullptr, "TabOrder", TTabOrderProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TDate>(), nullptr, "", TDateProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TTime>(), nullptr, "", TTimeProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TDateTime>(), nullptr, "", TDateTimeProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TPicture*>(), nullptr, "", TPictureProperty::StaticClass());
    RegisterPropertyEditor(TypeInfo<TGraphic*>(), nullptr, "", TGraphicProperty::StaticClass());
}

void ObjInspInitialization() {
    ValueListDrawers = new TStringList();
    CursorImages = new TBitmap();
    // A missing resource leaves the strip empty; the step goes on.
    CursorImages->SetHandle(LoadBitmapA(HInstance, "CRBITMAP"));
    RegisterEditors();
    RegisterComponentEditor(TImage::StaticClass(), TGraphicEditor::StaticClass());
    // Drawers are looked up by property-editor class, not by property type, and the registry
    // object made above must exist by now.
    RegisterValueListDrawer(TColorProperty::StaticClass(), DrawerClassOf<TColorDrawer>());
    RegisterValueListDrawer(TCursorProperty::StaticClass(), DrawerClassOf<TCursorDrawer>());
}

// Both pointers are nulled after the delete, so a second call, or one without the start-up step,
// deletes null and does nothing.
void ObjInspFinalization() {
    delete ValueListDrawers;
    ValueListDrawers = nullptr;
    delete CursorImages;
    CursorImages = nullptr;
}

} // namespace tavrin
