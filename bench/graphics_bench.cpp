// Graphics: a metafile of 10,000 drawing records stretch-drawn into the picture dialog's preview
// beside the same primitives drawn straight on the canvas, and loading a 4,000 × 4,000 24-bit bitmap
// beside QImage loading the same file. Each pair is measured in one run, so their ratio is the figure.
#include "platform/graphics/graphics.h"

#include <uemf.h>

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// Each benchmark makes sure a Qt application exists, prepares its input before the timed loop,
// then repeats one draw or one load. The shapes come from a generator with a fixed seed, so the
// metafile on disk and the direct canvas calls describe the same drawing, and both land on one
// shared preview bitmap. Input files and the bitmap are function-local statics made at first use,
// so the benchmarks can run in any order or alone.
void EnsureApplication() {
    // Static because QGuiApplication keeps a reference to argc and the argv pointer for its whole
    // life.
    static int argc = 1;
    static char name[] = "bench_graphics_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    // Must precede the constructor, which picks the platform plugin; the final 0 keeps a value the
    // user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
}

// Files the benchmarks write, removed when the program ends.
struct TTempFiles {
    std::vector<std::string> Names;
    // Runs at normal program exit. The error_code overload keeps a file that cannot be removed
    // from throwing out of a destructor.
    ~TTempFiles() {
        std::error_code ec;
        for (const std::string& n : Names)
            std::filesystem::remove(n, ec);
    }
};

// The process id in the name keeps two simultaneous runs apart. The path is listed before the
// caller writes the file.
std::string TempFile(const char* name) {
    static TTempFiles files;
    std::string path =
        (std::filesystem::temp_directory_path() / ("tavrin-bench-" + std::to_string(::getpid()) + "-" + name)).string();
    files.Names.push_back(path);
    return path;
}

// The drawing: 10,000 shapes in a 1,000 × 1,000 picture, a new brush colour every 100.
struct TShape {
    int Kind; // 0 rectangle, 1 ellipse, 2 line, 3 triangle
    int X, Y, W, H;
    COLORREF Color;
};

std::vector<TShape> Shapes() {
    std::vector<TShape> shapes;
    uint32_t seed = 12345;
    // One step of a linear congruential generator, wrapping modulo 2^32; the comma expression
    // updates seed first, then yields 0 to 999.
    auto next = [&] { return seed = seed * 1103515245 + 12345, int((seed >> 8) % 1000); };
    for (int i = 0; i < 10000; ++i) {
        // Positions reach at most 899 and sizes 99, so no edge passes 998 and the shapes stay
        // inside the picture.
        int x = next() % 900, y = next() % 900;
        shapes.push_back(TShape{i % 4, x, y, 20 + next() % 80, 20 + next() % 80,
                                RGB((i / 100) * 37 % 256, (i / 100) * 91 % 256, (i / 100) * 53 % 256)});
    }
    return shapes;
}

// The metafile, written with libuemf.
const std::string& MetafileFile() {
    static const std::string file = [] {
        std::string name = TempFile("shapes.emf");
        EMFTRACK* et = nullptr;
        EMFHANDLES* eht = nullptr;
        emf_start(name.c_str(), 1 << 20, 1 << 20, &et);
        emf_htable_create(16, 16, &eht);
        auto add = [&](char* rec) { emf_append(reinterpret_cast<PU_ENHMETARECORD>(rec), et, 1); };
        // 1,000 × 1,000 pixels at 96 per inch.
        add(U_EMRHEADER_set(U_RECTL{0, 0, 999, 999}, U_RECTL{0, 0, 26458, 26458}, nullptr, 0, nullptr,
                            U_SIZEL{960, 960}, U_SIZEL{254, 254}, 0));
        // No RGB value has its top byte set, so the first shape always differs and gets a brush.
        COLORREF last = 0xFFFFFFFF;
        uint32_t brush = 0;
        for (const TShape& s : Shapes()) {
            if (s.Color != last) {
                // brush is 0 until the first one is created, so the first colour change emits no
                // delete record.
                if (brush) add(deleteobject_set(&brush, eht));
                add(createbrushindirect_set(&brush, eht,
                                            logbrush_set(U_BS_SOLID,
                                                         colorref3_set(uint8_t(GetRValue(s.Color)),
                                                                       uint8_t(GetGValue(s.Color)),
                                                                       uint8_t(GetBValue(s.Color))),
                                                         0)));
                add(selectobject_set(brush, eht));
                last = s.Color;
            }
            U_RECTL box{s.X, s.Y, s.X + s.W, s.Y + s.H};
            switch (s.Kind) {
            case 0:
                add(U_EMRRECTANGLE_set(box));
                break;
            case 1:
                add(U_EMRELLIPSE_set(box));
                break;
            case 2: {
                // The 16-bit casts lose nothing, as coordinates never exceed 998.
                U_POINT16 pts[2] = {{int16_t(s.X), int16_t(s.Y)}, {int16_t(s.X + s.W), int16_t(s.Y + s.H)}};
                add(U_EMRPOLYLINE16_set(box, 2, pts));
                break;
            }
            default: {
                U_POINT16 pts[3] = {{int16_t(s.X), int16_t(s.Y)},
                                    {int16_t(s.X + s.W), int16_t(s.Y)},
                                    {int16_t(s.X), int16_t(s.Y + s.H)}};
                add(U_EMRPOLYGON16_set(box, 3, pts));
                break;
            }
            }
        }
        add(U_EMREOF_set(0, nullptr, et));
        // Writes out the file and still uses both the track and the handle table, so they are
        // freed only afterwards.
        emf_finish(et, eht);
        emf_free(&et);
        emf_htable_free(&eht);
        return name;
    }();
    return file;
}

// The dialog's preview frame.
constexpr int PreviewWidth = 172, PreviewHeight = 169;

TBitmap& Preview() {
    static TBitmap* b = [] {
        auto* bitmap = new TBitmap;
        bitmap->SetSize(PreviewWidth, PreviewHeight);
        return bitmap;
    }();
    return *b;
}

void MetafileStretchDraw(benchmark::State& state) {
    EnsureApplication();
    TMetafile metafile;
    metafile.LoadFromFile(MetafileFile());
    TCanvas* canvas = Preview().Canvas();
    for (auto _ : state) {
        canvas->StretchDraw(TRect{0, 0, PreviewWidth, PreviewHeight}, &metafile);
        benchmark::DoNotOptimize(canvas->Pixels(0, 0)); // the drawing finished
    }
    // Counts the shapes alone: the header, the end record and 299 brush records (100 created, 100
    // selected, 99 deleted) are played back too.
    state.counters["records"] = 10000;
}
BENCHMARK(MetafileStretchDraw)->Unit(benchmark::kMillisecond);

// The baseline: the same shapes, scaled to the preview by the caller, drawn with the canvas.
void CanvasSamePrimitives(benchmark::State& state) {
    EnsureApplication();
    std::vector<TShape> shapes = Shapes();
    // Corners are scaled, not sizes: a shape at x 103 with width 50 runs from 17.7 to 26.3, drawn
    // from 18 to 26, whereas scaling the width alone would give 9 instead of 8.
    const double kx = PreviewWidth / 1000.0, ky = PreviewHeight / 1000.0;
    auto X = [&](int v) { return int(std::lround(v * kx)); };
    auto Y = [&](int v) { return int(std::lround(v * ky)); };
    TCanvas* canvas = Preview().Canvas();
    for (auto _ : state) {
        // Reset every round, because the shared brush still holds the last group's colour when the
        // first group is drawn again.
        COLORREF last = 0xFFFFFFFF;
        for (const TShape& s : shapes) {
            if (s.Color != last) {
                canvas->Brush()->SetColor(TColor(int32_t(s.Color)));
                last = s.Color;
            }
            switch (s.Kind) {
            case 0:
                canvas->Rectangle(X(s.X), Y(s.Y), X(s.X + s.W), Y(s.Y + s.H));
                break;
            case 1:
                canvas->Ellipse(X(s.X), Y(s.Y), X(s.X + s.W), Y(s.Y + s.H));
                break;
            case 2:
                canvas->MoveTo(X(s.X), Y(s.Y));
                canvas->LineTo(X(s.X + s.W), Y(s.Y + s.H));
                break;
            default: {
                const TPoint pts[3] = {{X(s.X), Y(s.Y)}, {X(s.X + s.W), Y(s.Y)}, {X(s.X), Y(s.Y + s.H)}};
                canvas->Polygon(pts);
                break;
            }
            }
        }
        // The same pixel read as in the metafile benchmark, so both sides bear its cost.
        benchmark::DoNotOptimize(canvas->Pixels(0, 0));
    }
}
BENCHMARK(CanvasSamePrimitives)->Unit(benchmark::kMillisecond);

// A 4,000 × 4,000 24-bit bitmap file.
const std::string& BitmapFile() {
    static const std::string file = [] {
        std::string name = TempFile("big.bmp");
        QImage image(4000, 4000, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width() * 3; ++x)
                line[x] = uchar((x * 7 + y * 13) & 0xFF);
        }
        image.save(QString::fromStdString(name), "BMP");
        return name;
    }();
    return file;
}

void LoadBmp(benchmark::State& state) {
    EnsureApplication();
    const std::string& file = BitmapFile();
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so each round also pays for allocating and
        // releasing the picture, as the QImage round does.
        TBitmap bitmap;
        bitmap.LoadFromFile(file);
        benchmark::DoNotOptimize(bitmap.Width());
    }
}
BENCHMARK(LoadBmp)->Unit(benchmark::kMillisecond);

void QImageLoadBmp(benchmark::State& state) {
    EnsureApplication();
    // Converted once here, so neither the string conversion nor writing the file is timed.
    QString file = QString::fromStdString(BitmapFile());
    for (auto _ : state) {
        QImage image;
        image.load(file, "BMP");
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(QImageLoadBmp)->Unit(benchmark::kMillisecond);

} // namespace
