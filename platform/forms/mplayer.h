// The media player component: a non-visual holder of a media file and its device settings. Opening
// checks that the file is there; playing is left to the program that reads the settings.
#pragma once

#include "platform/classes/classes.h"

#include <string>

#pragma GCC visibility push(default)

namespace tavrin {

T_ENUM(TMPDeviceTypes, dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther,
       dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio)
T_ENUM(TMPBtnType, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject)
using TButtonSet = TSet<TMPBtnType>;
T_ENUM(TMPModes, mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen)

inline constexpr char SMCIFileNotFound[] = "Media file %s not found";
inline constexpr char SMCINoFileName[] = "No media file name given";

// Raised when the device cannot do what was asked.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

class TMediaPlayer : public TComponent {
    T_CLASS(TMediaPlayer, TComponent)
public:
    static void DeclareProperties(TPublish<TMediaPlayer>& p);
    explicit TMediaPlayer(TComponent* owner = nullptr);

    // Opens FileName at once when set (and on AutoOpen being turned on).
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool value);
    TMPDeviceTypes DeviceType() const { return FDeviceType; }
    void SetDeviceType(TMPDeviceTypes value);
    // The media file. Changing it closes the device.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet value);
    TButtonSet EnabledButtons() const { return FEnabledButtons; }
    void SetEnabledButtons(TButtonSet value);

    // Raises EMCIDeviceError "No media file name given" or "Media file %s not found"; the player
    // stays closed then.
    void Open();
    void Close();
    TMPModes Mode() const { return FMode; }
    // The device type that plays FileName: the chosen one, or (dtAutoSelect) one by its extension.
    TMPDeviceTypes EffectiveDeviceType() const;

    TNotifyEvent OnNotify;

private:
    bool FAutoOpen = false;
    TMPDeviceTypes FDeviceType = dtAutoSelect;
    std::string FFileName;
    TButtonSet FVisibleButtons{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject};
    TButtonSet FEnabledButtons{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject};
    TMPModes FMode = mpNotReady;
};

} // namespace tavrin

#pragma GCC visibility pop
