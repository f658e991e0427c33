// The metafile graphic.
#include "platform/graphics/graphics.h"
#include "platform/graphics/metafile_p.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tavrin {

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Null clears the picture but leaves FEnhanced as it was. Another metafile is copied with its
// records, so the two share no data afterwards.
void TMetafile::Assign(TPersistent* source) {
    if (!source) {
        Clear();
        return;
    }
    if (auto* m = dynamic_cast<TMetafile*>(source)) {
        if (m == this) return;
        FData = m->FData ? std::make_unique<metafile::TMetafileData>(*m->FData) : nullptr;
        FWidth = m->FWidth;
        FHeight = m->FHeight;
        FEnhanced = m->FEnhanced;
        Changed(this);
        return;
    }
    inherited::Assign(source);
}

void TMetafile::Clear() {
    if (!FData && FWidth == 0 && FHeight == 0) return;
    FData.reset();
    FWidth = FHeight = 0;
    Changed(this);
}

bool TMetafile::Empty() const {
    return !FData;
}

int TMetafile::Width() const {
    return FWidth;
}
int TMetafile::Height() const {
    return FHeight;
}

// Changes only the size reported; the records and FData->Width stay, and MMWidth scales from that
// original width.
void TMetafile::SetWidth(int value) {
    value = std::clamp(value, 0, metafile::MaxSide);
    if (value == FWidth) return;
    FWidth = value;
    Changed(this);
}

void TMetafile::SetHeight(int value) {
    value = std::clamp(value, 0, metafile::MaxSide);
    if (value == FHeight) return;
    FHeight = value;
    Changed(this);
}

int TMetafile::MMWidth() const {
    // Without a measured picture, 96 pixels count as one inch, which is 2540 hundredths of a
    // millimetre.
    if (!FData || FData->Width == 0) return int(int64_t(FWidth) * 2540 / 96);
    // Scales the original measure by the resize: a picture 200 pixels and 5000 units wide, set to
    // 100 pixels, gives 2500. The product is formed in 64 bits so it cannot overflow an int.
    return int(int64_t(FData->MMWidth) * FWidth / FData->Width);
}

int TMetafile::MMHeight() const {
    if (!FData || FData->Height == 0) return int(int64_t(FHeight) * 2540 / 96);
    return int(int64_t(FData->MMHeight) * FHeight / FData->Height);
}

void TMetafile::SetEnhanced(bool value) {
    if (value == FEnhanced) return;
    FEnhanced = value;
    Changed(this);
}

void TMetafile::LoadFromBytes(std::span<const uint8_t> bytes) {
    // Checked completely before anything changes.
    auto data = std::make_unique<metafile::TMetafileData>(metafile::ReadMetafile(bytes));
    // These fields are read before data is moved into FData, which leaves it null.
    FWidth = data->Width;
    FHeight = data->Height;
    FEnhanced = data->Enhanced;
    FData = std::move(data);
    Changed(this);
}

void TMetafile::LoadFromStream(std::istream& stream) {
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) throw EReadError(SReadError);
    LoadFromBytes(bytes);
}

std::vector<uint8_t> TMetafile::EnhancedBytes() const {
    if (!FData) return {};
    // Bytes already of the wanted kind go out as they were loaded; only the other kind is rebuilt
    // from the records.
    return FData->Enhanced ? FData->Bytes : metafile::WriteEnhanced(*FData);
}

std::vector<uint8_t> TMetafile::OldStyleBytes() const {
    if (!FData) return {};
    return FData->Enhanced ? metafile::WriteOldStyle(*FData) : metafile::WithPlaceableHeader(*FData);
}

void TMetafile::SaveToStream(std::ostream& stream) {
    if (!FData) return;
    // FEnhanced chooses the kind written and may differ from the kind loaded; the conversion
    // happens here.
    std::vector<uint8_t> bytes = FEnhanced ? EnhancedBytes() : OldStyleBytes();
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!stream) throw EWriteError(SWriteError);
}

void TMetafile::SaveToFile(const std::string& fileName) {
    size_t dot = fileName.find_last_of('.'), slash = fileName.find_last_of('/');
    std::string ext;
    // A dot before the last slash belongs to a directory: "a.b/pic" has no extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // SaveToStream chooses the kind by FEnhanced, so the extension overrides it for this save
    // alone. It is set directly, without SetEnhanced, to raise no change event, and is put back on
    // failure as well.
    bool saved = FEnhanced;
    if (ext == "wmf") FEnhanced = false;
    if (ext == "emf") FEnhanced = true;
    try {
        TGraphic::SaveToFile(fileName);
    } catch (...) {
        FEnhanced = saved;
        throw;
    }
    FEnhanced = saved;
}

void TMetafile::Draw(TCanvas* canvas, const TRect& r) {
    if (!FData || !canvas) return;
    HDC dc = canvas->Handle();
    // The picture is stretched to r; FWidth and FHeight play no part.
    metafile::PlayOnDC(*FData, dc, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

} // namespace tavrin
