// The platform's dedicated property editors: font names and character sets, colours, fonts, cursors,
// captions, modal results, media file names, tab orders, dates and times. They are registered by the
// program that hosts them (the inspector's start-up), not by this library.
//
// Two services are replaceable, so that the editors work without windows in tests; the design-time
// framework's start-up (startup.h) installs the real ones:
// - the dialogs (colour, font, file open), through one replaceable TDialogService;
// - the names of the installed screen fonts, through a replaceable provider.
#pragma once

#include "platform/classes/identifiers.h"
#include "platform/designer/dsgnintf.h"

#include <functional>
#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Services

// The dialogs the editors open. DsgnIntfInitialization installs the real ones (DesignDialogService);
// tests install their own. Each returns true on OK with the chosen value written to its argument, and false on Cancel
// with the argument untouched.
class TDialogService {
public:
    virtual ~TDialogService() = default;
    // color enters with the current colour.
    virtual bool ExecuteColor(TColor& color) = 0;
    // font enters with the current font (an object the caller owns) and receives the chosen one.
    virtual bool ExecuteFont(TPersistent* font) = 0;
    // fileName enters with the current value, where the dialog starts; filter is "text|pattern|...".
    virtual bool ExecuteOpenFile(std::string& fileName, const std::string& filter) = 0;
};

// Installs service (not owned; nil removes it). Returns the one installed before.
TDialogService* SetDialogService(TDialogService* service);
// The installed service; raises EInvalidOperation when none is installed.
TDialogService& DialogService();
// The real dialogs (colour, font, media file) over the forms layer's dialog components; they run
// modally, so they need the application's windows.
TDialogService* DesignDialogService();

// Delivers the names of the installed screen fonts, each once, to its argument.
using TFontNamesProvider = std::function<void(const TGetStrProc&)>;
// Replaces the provider; DsgnIntfInitialization sets one that lists Screen->Fonts. Until then, and after an
// empty provider is set, there are no names.
void SetFontNamesProvider(TFontNamesProvider provider);
void GetFontNames(const TGetStrProc& proc);

// The filter of the media file dialog.
inline constexpr char SMediaFilter[] =
    "All files (*.*)|*.*|Wave files (*.wav)|*.wav|Midi files (*.mid)|*.mid|"
    "Video for Windows (*.avi)|*.avi";

// ---------------------------------------------------------------------------------------------------
// Editors

// A font's name: the value list is the installed screen fonts.
class TFontNameProperty : public TStringProperty {
    T_CLASS(TFontNameProperty, TStringProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    void GetValues(const TGetStrProc& proc) const override;
};

// A character set's identifier ("GB2312_CHARSET"), or its number when it has none.
class TFontCharsetProperty : public TIntegerProperty {
    T_CLASS(TFontCharsetProperty, TIntegerProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    // An identifier in any letter case, else a number within the type's range.
    void SetValue(const std::string& value) override;
};

// A colour's identifier ("clBtnFace"), or its number; Edit opens the colour dialog.
class TColorProperty : public TIntegerProperty {
    T_CLASS(TColorProperty, TIntegerProperty)
public:
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    void SetValue(const std::string& value) override;
};

// A font: its own properties as sub-properties; Edit opens the font dialog on a copy of the first
// object's font and, on OK, writes the copy to every object, whose setter assigns it to its own font.
class TFontProperty : public TClassProperty {
    T_CLASS(TFontProperty, TClassProperty)
public:
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
};

// A cursor's identifier ("crArrow"), or its number. crSize is accepted and shown but not offered.
class TCursorProperty : public TIntegerProperty {
    T_CLASS(TCursorProperty, TIntegerProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    void SetValue(const std::string& value) override;
};

// A caption: written at every change of the edited text (paAutoUpdate).
class TCaptionProperty : public TStringProperty {
    T_CLASS(TCaptionProperty, TStringProperty)
public:
    TPropertyAttributes GetAttributes() const override;
};

// "mrNone" to "mrYesToAll" for 0 to 10, the number otherwise. Accepts a name in any letter case, the
// empty text (0) or a number.
class TModalResultProperty : public TIntegerProperty {
    T_CLASS(TModalResultProperty, TIntegerProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void GetValues(const TGetStrProc& proc) const override;
    void SetValue(const std::string& value) override;
};

// A media player's file name: Edit opens the file dialog with the media filter at the current value.
class TMPFilenameProperty : public TStringProperty {
    T_CLASS(TMPFilenameProperty, TStringProperty)
public:
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
};

// A plain number. Without paMultiSelect it is left out when several objects are selected: tab orders
// are unique within a parent.
class TTabOrderProperty : public TIntegerProperty {
    T_CLASS(TTabOrderProperty, TIntegerProperty)
public:
    TPropertyAttributes GetAttributes() const override;
};

// Dates and times in the short date, time, and date-and-time formats. The value 0 shows as the empty
// text and the empty text stores 0.
class TDateProperty : public TFloatProperty {
    T_CLASS(TDateProperty, TFloatProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
};

class TTimeProperty : public TFloatProperty {
    T_CLASS(TTimeProperty, TFloatProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
};

class TDateTimeProperty : public TFloatProperty {
    T_CLASS(TDateTimeProperty, TFloatProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
};

} // namespace tavrin

#pragma GCC visibility pop
