/*
 * Tracks whether a named media file has been opened: Open checks the file and moves FMode to
 * mpStopped, Close moves it back to mpNotReady, and both then fire OnNotify. A changed file name
 * or device type goes through Close, so an opened state does not outlive the settings it was
 * opened with.
 */
#include "platform/forms/mplayer.h"

#include <filesystem>

namespace tavrin {

void TMediaPlayer::DeclareProperties(TPublish<TMediaPlayer>& p) {
    p.Property("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen)
        .Property("DeviceType", &TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType)
        .Property("EnabledButtons", &TMediaPlayer::EnabledButtons, &TMediaPlayer::SetEnabledButtons)
        .Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName)
        .Property("VisibleButtons", &TMediaPlayer::VisibleButtons, &TMediaPlayer::SetVisibleButtons)
        .Property("OnNotify", &TMediaPlayer::OnNotify);
}

TMediaPlayer::TMediaPlayer(TComponent* owner) : TComponent(owner) {}

void TMediaPlayer::SetAutoOpen(bool value) {
    if (value == FAutoOpen) return;
    FAutoOpen = value;
    // Properties may arrive in either order: this opens when FileName came first, SetFileName when
    // AutoOpen did. At design time neither opens.
    if (value && !FFileName.empty() && FMode == mpNotReady && !ComponentState().Contains(csDesigning)) Open();
}

void TMediaPlayer::SetDeviceType(TMPDeviceTypes value) {
    if (value == FDeviceType) return;
    FDeviceType = value;
    Close();
}

void TMediaPlayer::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    FFileName = value;
    Close();
    if (FAutoOpen && !value.empty() && !ComponentState().Contains(csDesigning)) Open();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet value) {
    FVisibleButtons = value;
}

void TMediaPlayer::SetEnabledButtons(TButtonSet value) {
    FEnabledButtons = value;
}

void TMediaPlayer::Open() {
    if (FFileName.empty()) throw EMCIDeviceError(SMCINoFileName);
    std::error_code ec;
    // The error_code overload reports a failed lookup as false, so a bad path also ends in
    // EMCIDeviceError, with FMode untouched.
    if (!std::filesystem::is_regular_file(FFileName, ec))
        throw EMCIDeviceError(Format(SMCIFileNotFound, {FFileName}));
    FMode = mpStopped;
    OnNotify(this);
}

void TMediaPlayer::Close() {
    // A player that is already closed sends no second notice.
    if (FMode == mpNotReady) return;
    FMode = mpNotReady;
    OnNotify(this);
}

TMPDeviceTypes TMediaPlayer::EffectiveDeviceType() const {
    if (FDeviceType != dtAutoSelect) return FDeviceType;
    std::string ext = std::filesystem::path(FFileName).extension().string();
    // Folds ASCII capitals, so "Song.MID" gives ".mid" and dtSequencer.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (ext == ".wav") return dtWaveAudio;
    if (ext == ".avi") return dtAVIVideo;
    if (ext == ".mid" || ext == ".midi" || ext == ".rmi") return dtSequencer;
    if (ext == ".mpg" || ext == ".mpeg" || ext == ".mp4") return dtDigitalVideo;
    return dtOther;
}

} // namespace tavrin
