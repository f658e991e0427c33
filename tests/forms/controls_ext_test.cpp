// Panels, images, shapes, bevels, glyph and speed buttons, page controls and their sheets, the date
// picker and the media player: every published property written through the type information shows.
#include "platform/forms/buttons.h"
#include "platform/forms/comctrls.h"
#include "platform/forms/extctrls.h"
#include "platform/forms/mplayer.h"
#include "platform/windows/gdi.h"
#include "tests/forms/controls_table.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tavrin;

using namespace ctl_test;
using namespace forms_test;

namespace {

// Renders the control afresh on each call, so the reading shows its state at that moment, and x
// and y count from the control's own top-left corner. The mask drops the alpha byte, which would
// otherwise take part in every comparison.
QRgb PixelOf(TControl* c, int x, int y) {
    return Surface(c).pixel(x, y) & 0xFFFFFF;
}
// Takes off the alpha byte just as PixelOf does, so the two results can be compared directly.
QRgb Plain(TColor c) {
    return Rgb(c) & 0xFFFFFF;
}

// A bitmap of `count` images side by side, each `w` × `h` in one colour, with an olive bottom-left
// pixel (the transparent colour) in every image.
std::unique_ptr<TBitmap> Strip(std::initializer_list<TColor> colours, int w = 16, int h = 16) {
    // The caller owns the bitmap. The table rows keep only a bare pointer to it, so it has to
    // outlive the Run call.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    // The images lie in one row: two colours at the default size give a 32 × 16 bitmap, four give
    // 64 × 16.
    b->SetSize(w * int(colours.size()), h);
    int i = 0;
    for (TColor c : colours) {
        b->Canvas()->Brush()->SetColor(c);
        // Bounds takes left, top, width and height, so image 1 of a 16-pixel strip covers columns
        // 16 to 31.
        b->Canvas()->FillRect(Bounds(i * w, 0, w, h));
        // Set after the fill, which would paint over it. For image 1 this is the pixel at (16,
        // 15).
        b->Canvas()->SetPixels(i * w, h - 1, clOlive);
        ++i;
    }
    return b;
}

// Adds nothing to the shared fixture; it gives the tests below a suite name of their own.
class ExtControlTable : public ControlTable {};

// The rows build on one another: each property stays as written while the next is tested, so the
// expected offsets are sums over the earlier rows and change if the rows are reordered.
TEST_F(ExtControlTable, Panel) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 160, 90);
    // A child aligned to the top serves as a probe: its position shows how much room the panel's
    // bevels and borders take. It has no outer bevel and is black, so its own edge is not mistaken
    // for the panel's.
    auto* inner = new TPanel(Form);
    inner->SetParent(panel);
    inner->SetBevelOuter(bvNone);
    inner->SetAlign(alTop);
    inner->SetHeight(10);
    inner->SetColor(clBlack);
    // This point lies clear of the frame, which grows to 8 pixels in the rows below, and of the
    // inner panel along the top.
    auto background = [](TControl* c) { return TPoint{12, c->Height() - 12}; };
    std::vector<TRow> own = {
        {"Caption", std::string("Middle"),
         [&](TControl* c, const QImage&) {
             // The middle of the caption's pixels may be up to 3 off the panel's middle: at a
             // width of 160, anything from 77 to 83 passes. Letters seldom fill their text box
             // evenly.
             TRect t = PixelBounds(Surface(c), Bluish());
             EXPECT_LT(std::abs((t.Left + t.Right) / 2 - c->Width() / 2), 4); // centred
         }},
        {"Alignment", int64_t(taLeftJustify),
         [&](TControl* c, const QImage&) { EXPECT_LT(PixelBounds(Surface(c), Bluish()).Left, 10); }},
        {"BevelOuter", int64_t(bvLowered),
         [&](TControl* c, const QImage&) {
             // A lowered edge is dark on the left and light on the right. Both samples are taken
             // at row 40, away from the corners and the inner panel.
             EXPECT_EQ(PixelOf(c, 0, 40), Plain(clBtnShadow));
             EXPECT_EQ(PixelOf(c, c->Width() - 1, 40), Plain(clBtnHighlight));
         }},
        {"BevelInner", int64_t(bvRaised),
         [&](TControl* c, const QImage&) {
             // The outer bevel holds column 0, so the inner one starts at column 1. Being raised,
             // it shows its light side there.
             EXPECT_EQ(PixelOf(c, 1, 40), Plain(clBtnHighlight));
             // One pixel for each bevel makes 2 on every side, and the child's height of 10 puts
             // its bottom at 12.
             EXPECT_EQ(inner->BoundsRect(), Rect(2, 2, c->Width() - 2, 12)); // inside both bevels
         }},
        {"BevelWidth", int64_t(2),
         [&](TControl* c, const QImage&) {
             // At width 2 the lowered outer bevel takes columns 0 and 1 and the raised inner one
             // columns 2 and 3, which leaves the child at 4.
             EXPECT_EQ(PixelOf(c, 1, 40), Plain(clBtnShadow));
             EXPECT_EQ(PixelOf(c, 3, 40), Plain(clBtnHighlight));
             EXPECT_EQ(inner->Left(), 4);
         }},
        {"BorderWidth", int64_t(3),
         [&](TControl* c, const QImage&) {
             // Outer bevel 2, border 3, inner bevel 2: the child starts at column 7.
             EXPECT_EQ(inner->Left(), 7);
             // Between the two bevels, in the panel's colour.
             EXPECT_EQ(PixelOf(c, 3, 40), Plain(c->Color()));
             // The border fills columns 2 to 4 and pushes the inner bevel out to columns 5 and 6.
             EXPECT_EQ(PixelOf(c, 5, 40), Plain(clBtnHighlight));
         }},
        {"BorderStyle", int64_t(bsSingle),
         [&](TControl* c, const QImage&) {
             // The single border is one more pixel outside everything else, so column 0 turns to
             // the frame colour and the child moves from 7 to 8.
             EXPECT_EQ(PixelOf(c, 0, 40), Plain(clWindowFrame));
             EXPECT_EQ(inner->Left(), 8);
         }},
    };
    Run(panel, own, CommonRows(panel, background, kTextInFontColour));
}

// The picture is smaller than the control and has a red left half and a blue right half, so the
// colour at a few points tells where it was drawn and at what scale.
TEST_F(ExtControlTable, Image) {
    auto* image = new TImage(Form);
    image->SetParent(Form);
    image->SetBounds(10, 10, 60, 40);
    TPicture picture;
    {
        // This bitmap is destroyed at the end of the block, before the rows run; from then on only
        // the TPicture is used.
        auto b = std::make_unique<TBitmap>();
        b->SetPixelFormat(pf4bit); // a 16-colour picture
        b->SetSize(20, 10);
        b->Canvas()->Brush()->SetColor(clRed);
        b->Canvas()->FillRect(Rect(0, 0, 10, 10));
        b->Canvas()->Brush()->SetColor(clBlue);
        b->Canvas()->FillRect(Rect(10, 0, 20, 10));
        picture.SetGraphic(b.get());
    }
    // Two pixels in from the bottom-right corner, which the 20 × 10 picture does not reach while
    // it is drawn at its own size in the top-left corner.
    auto background = [](TControl* c) { return TPoint{c->Width() - 2, c->Height() - 2}; };
    std::vector<TRow> own = {
        {"Picture", static_cast<TObject*>(&picture),
         [&](TControl* c, const QImage& before) {
             // The image taken before the write shows the lime form, as a control without a
             // picture draws nothing there.
             EXPECT_EQ(before.pixel(2, 2) & 0xFFFFFF, Plain(clLime));
             // Unscaled, red covers columns 0 to 9 and blue 10 to 19; column 25 is past the
             // picture.
             EXPECT_EQ(PixelOf(c, 2, 2), Plain(clRed));
             EXPECT_EQ(PixelOf(c, 15, 2), Plain(clBlue));
             EXPECT_EQ(PixelOf(c, 25, 2), Plain(clLime));
         }},
        {"Center", int64_t(1),
         [&](TControl* c, const QImage&) {
             // In the 60 × 40 control the picture moves to ((60 - 20) / 2, (40 - 10) / 2) = (20,
             // 15). Red then covers columns 20 to 29, blue 30 to 39, and the rows run from 15 to
             // 24.
             EXPECT_EQ(PixelOf(c, 2, 2), Plain(clLime));
             EXPECT_EQ(PixelOf(c, 22, 17), Plain(clRed));
             EXPECT_EQ(PixelOf(c, 38, 22), Plain(clBlue));
         }},
        {"Stretch", int64_t(1),
         [&](TControl* c, const QImage&) {
             // Center is still on, but the stretched picture fills the control: 3 times as wide
             // and 4 times as high, with red up to column 29 and blue from column 30.
             EXPECT_EQ(PixelOf(c, 2, 2), Plain(clRed));
             EXPECT_EQ(PixelOf(c, 57, 37), Plain(clBlue));
         }},
        {"Transparent", int64_t(1),
         [&](TControl* c, const QImage&) {
             // The bottom-left pixel's colour (red) lets the form show through.
             EXPECT_EQ(PixelOf(c, 2, 2), Plain(clLime));
             EXPECT_EQ(PixelOf(c, 57, 37), Plain(clBlue));
             // Switched off by hand because Run leaves a property as the row set it, and the red
             // half would stay see-through in the later rows.
             static_cast<TImage*>(c)->SetTransparent(false);
         }},
        {"AutoSize", int64_t(1),
         [&](TControl* c, const QImage&) {
             // The picture's own size counts here, although Stretch is still on.
             EXPECT_EQ(c->Width(), 20);
             EXPECT_EQ(c->Height(), 10);
             // Off again, so that the picture no longer dictates the control's size in later rows.
             static_cast<TImage*>(c)->SetAutoSize(false);
         }},
    };
    Run(image, own, CommonRows(image, background, kNoText));
}

TEST_F(ExtControlTable, Shape) {
    auto* shape = new TShape(Form);
    shape->SetParent(Form);
    shape->SetBounds(10, 10, 60, 40);
    TBrush brush;
    brush.SetColor(clRed);
    TPen pen;
    pen.SetColor(clBlue);
    pen.SetWidth(3);
    std::vector<TRow> own = {
        {"Brush", static_cast<TObject*>(&brush),
         [&](TControl* c, const QImage&) {
             // The centre is well inside the outline, so only the brush can colour it.
             EXPECT_EQ(PixelOf(c, c->Width() / 2, c->Height() / 2), Plain(clRed));
         }},
        {"Pen", static_cast<TObject*>(&pen),
         [&](TControl* c, const QImage&) {
             // A pen 3 wide covers columns 0 to 2 inside the shape's bounds: column 1 is outline,
             // column 4 already filling.
             EXPECT_EQ(PixelOf(c, 1, c->Height() / 2), Plain(clBlue));
             EXPECT_EQ(PixelOf(c, 4, c->Height() / 2), Plain(clRed));
         }},
        {"Shape", int64_t(stEllipse),
         [&](TControl* c, const QImage&) {
             // In a 60 × 40 ellipse the point (1, 1) gives about (29/30)² + (19/20)² = 1.84, well
             // over 1, so the form shows there.
             EXPECT_EQ(PixelOf(c, 1, 1), Plain(clLime)); // the corner lies outside
             EXPECT_EQ(PixelOf(c, c->Width() / 2, c->Height() / 2), Plain(clRed));
         }},
    };
    Run(shape, own, CommonRows(shape, nullptr, kNoText));
}

TEST_F(ExtControlTable, Bevel) {
    auto* bevel = new TBevel(Form);
    bevel->SetParent(Form);
    bevel->SetBounds(10, 10, 60, 40);
    std::vector<TRow> own = {
        {"Style", int64_t(bsRaised),
         [&](TControl* c, const QImage& before) {
             // Without a Style written, the top-left corner is dark, a lowered look. The raised
             // style turns light and dark round.
             EXPECT_EQ(before.pixel(0, 0) & 0xFFFFFF, Plain(clBtnShadow));
             EXPECT_EQ(PixelOf(c, 0, 0), Plain(clBtnHighlight));
             EXPECT_EQ(PixelOf(c, c->Width() - 1, c->Height() - 1), Plain(clBtnShadow));
         }},
        {"Shape", int64_t(bsTopLine),
         [&](TControl* c, const QImage&) {
             // The line is two pixels high. Light comes above dark because the raised style from
             // the row before still holds.
             EXPECT_EQ(PixelOf(c, 30, 0), Plain(clBtnHighlight));
             EXPECT_EQ(PixelOf(c, 30, 1), Plain(clBtnShadow));
             EXPECT_EQ(PixelOf(c, 0, 20), Plain(clLime)); // no sides
         }},
    };
    Run(bevel, own, CommonRows(bevel, nullptr, kNoText));
}

TEST_F(ExtControlTable, BitBtn) {
    auto* button = new TBitBtn(Form);
    button->SetParent(Form);
    button->SetBounds(10, 10, 120, 30);
    // Fuchsia marks the image for the enabled button and aqua the one for the disabled button, so
    // counting a colour tells which was drawn.
    auto glyph = Strip({clFuchsia, clAqua});
    auto fuchsia = Exactly(clFuchsia);
    std::vector<TRow> own = {
        {"Kind", int64_t(bkOK),
         [&](TControl* c, const QImage&) {
             // Writing Kind alone fills in the caption, the modal result, the default flag and a
             // picture. The Default row further down relies on that flag being on.
             auto* b = static_cast<TBitBtn*>(c);
             EXPECT_EQ(std::string(b->Caption()), "OK");
             EXPECT_EQ(b->ModalResult(), mrOk);
             EXPECT_TRUE(b->Default());
             EXPECT_GT(CountPixels(Surface(c), Exactly(clGreen)), 10); // the tick
         }},
        {"Glyph", static_cast<TObject*>(glyph.get()),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             // The user's glyph takes the place of the tick that came with the kind.
             EXPECT_EQ(CountPixels(now, Exactly(clGreen)), 0);
             EXPECT_GT(CountPixels(now, fuchsia), 0);
             EXPECT_GT(CountPixels(now, Exactly(clAqua)), 0); // both images while NumGlyphs is 1
         }},
        {"NumGlyphs", int64_t(2),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             // Two images in a 32-pixel strip make each 16 wide, and the enabled button draws only
             // the first. The transparent corner pixel does not narrow the measured width, as the
             // other rows of the image still reach the left edge.
             EXPECT_EQ(CountPixels(now, Exactly(clAqua)), 0);
             EXPECT_EQ(PixelBounds(now, fuchsia).Width(), 16);
             // The second image is the disabled one.
             c->SetEnabled(false);
             now = Surface(c);
             EXPECT_EQ(CountPixels(now, fuchsia), 0);
             EXPECT_GT(CountPixels(now, Exactly(clAqua)), 0);
             // Enabled again because the following rows find the glyph by its fuchsia pixels.
             c->SetEnabled(true);
         }},
        {"Margin", int64_t(2),
         [&](TControl* c, const QImage&) {
             // Outline 1, face 2, then the margin.
             EXPECT_EQ(PixelBounds(Surface(c), fuchsia).Left, 1 + 2 + 2);
         }},
        {"Spacing", int64_t(10),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             TRect g = PixelBounds(now, fuchsia);
             TRect t = PixelBounds(now, Bluish());
             // The upper limit leaves 2 pixels for the blank space a letter can have at its left
             // side.
             EXPECT_GE(t.Left - g.Right, 10);
             EXPECT_LE(t.Left - g.Right, 12);
         }},
        {"Layout", int64_t(blGlyphRight),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             EXPECT_GT(PixelBounds(now, fuchsia).Left, PixelBounds(now, Bluish()).Right);
         }},
        {"Caption", std::string("&Go"),
         [&](TControl* c, const QImage& before) {
             // The ampersand stays in the stored caption; it marks the accelerator letter for
             // drawing.
             EXPECT_NE(Surface(c), before);
             EXPECT_EQ(std::string(c->Caption()), "&Go");
         }},
        {"Cancel", int64_t(1),
         [&](TControl* c, const QImage&) { EXPECT_TRUE(static_cast<TBitBtn*>(c)->Cancel()); }},
        {"Default", int64_t(0),
         [&](TControl* c, const QImage& before) {
             // The image before has the outline because the Kind row made this the default button.
             EXPECT_NE(Surface(c), before); // the outline went
             EXPECT_NE(PixelOf(c, 0, 15), Plain(clWindowFrame));
         }},
        {"ModalResult", int64_t(mrIgnore),
         [&](TControl* c, const QImage&) { EXPECT_EQ(static_cast<TBitBtn*>(c)->ModalResult(), mrIgnore); }},
    };
    Run(button, own, CommonRows(button, nullptr, kTextInFontColour));
}

TEST_F(ExtControlTable, SpeedButton) {
    auto* button = new TSpeedButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 10, 100, 30);
    button->SetCaption("Sp");
    // The partner is already down in group 1 when the tested button joins, so the rows can show
    // what one member does to the other. It stands at x = 200, clear of the tested button.
    auto* partner = new TSpeedButton(Form);
    partner->SetParent(Form);
    partner->SetBounds(200, 10, 30, 30);
    partner->SetGroupIndex(1);
    partner->SetDown(true);
    // The rows look for the first image while the button is up and the fourth while it stays down;
    // each colour occurs in one image only.
    auto glyph = Strip({clFuchsia, clAqua, clYellow, clMaroon});
    auto fuchsia = Exactly(clFuchsia);
    std::vector<TRow> own = {
        {"Glyph", static_cast<TObject*>(glyph.get()),
         [&](TControl* c, const QImage&) { EXPECT_GT(CountPixels(Surface(c), fuchsia), 0); }},
        {"NumGlyphs", int64_t(4),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             // A 64-pixel strip in four parts gives images 16 wide.
             EXPECT_EQ(PixelBounds(now, fuchsia).Width(), 16);
             EXPECT_EQ(CountPixels(now, Exactly(clAqua)), 0);
         }},
        {"GroupIndex", int64_t(1),
         [&](TControl* c, const QImage&) { EXPECT_FALSE(static_cast<TSpeedButton*>(c)->Down()); }},
        {"Down", int64_t(1),
         [&](TControl* c, const QImage&) {
             auto* b = static_cast<TSpeedButton*>(c);
             // Reached through the property alone: the button belongs to a group by now, so it
             // stays down without a click.
             EXPECT_EQ(b->State(), bsExclusive);
             EXPECT_GT(CountPixels(Surface(c), Exactly(clMaroon)), 0); // the stayed-down image
             EXPECT_FALSE(partner->Down());                            // the group's other button rose
         }},
        {"AllowAllUp", int64_t(1),
         [&](TControl* c, const QImage&) {
             auto* b = static_cast<TSpeedButton*>(c);
             // Written on one button, read from the other.
             EXPECT_TRUE(partner->AllowAllUp()); // shared by the group
             // The partner rose in the Down row, so this leaves the whole group up. The later rows
             // need it too, as they measure the fuchsia image of a button that is up.
             b->SetDown(false);
             EXPECT_FALSE(b->Down());
             EXPECT_GT(CountPixels(Surface(c), fuchsia), 0);
         }},
        {"Flat", int64_t(1),
         [&](TControl* c, const QImage& before) {
             // The frame was there before Flat was written, which shows that the property took it
             // away.
             EXPECT_NE(before.pixel(0, 0) & 0xFFFFFF, Plain(clLime));
             EXPECT_EQ(PixelOf(c, 0, 0), Plain(clLime)); // no frame while the pointer is away
         }},
        {"Margin", int64_t(3),
         [&](TControl* c, const QImage&) { EXPECT_EQ(PixelBounds(Surface(c), fuchsia).Left, 1 + 3); }},
        {"Spacing", int64_t(8),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             int gap = PixelBounds(now, Bluish()).Left - PixelBounds(now, fuchsia).Right;
             EXPECT_GE(gap, 8);
             EXPECT_LE(gap, 10);
         }},
        {"Layout", int64_t(blGlyphTop),
         [&](TControl* c, const QImage&) {
             QImage now = Surface(c);
             // Side by side, 30 pixels of height were enough. Stacked, frame 1, margin 3, glyph 16
             // and spacing 8 already take 28, so this row also sets the height to 60 to give the
             // caption room.
             EXPECT_LE(PixelBounds(now, fuchsia).Bottom, PixelBounds(now, Bluish()).Top);
         },
         [](TControl* c) { c->SetHeight(60); }},
        {"Caption", std::string("Other"),
         [&](TControl* c, const QImage& before) { EXPECT_NE(Surface(c), before); }},
    };
    Run(button, own, CommonRows(button, nullptr, kTextInFontColour));
}

TEST_F(ExtControlTable, PageControlAndSheets) {
    auto* pages = new TPageControl(Form);
    pages->SetParent(Form);
    pages->SetBounds(10, 10, 200, 150);
    auto* first = new TTabSheet(Form);
    first->SetPageControl(pages);
    first->SetCaption("属性");
    auto* second = new TTabSheet(Form);
    second->SetPageControl(pages);
    second->SetCaption("事件");
    // The first sheet added becomes the active page, and adding a second does not turn to it.
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_FALSE(second->Visible());
    std::vector<TRow> own = {
        {"ActivePage", static_cast<TObject*>(second),
         [&](TControl*, const QImage& before) {
             EXPECT_TRUE(IsWindowVisible(second->Handle()));
             EXPECT_FALSE(IsWindowVisible(first->Handle()));
             EXPECT_NE(Surface(pages), before); // the raised tab moved
         }},
        {"TabWidth", int64_t(58),
         [&](TControl* c, const QImage&) {
             auto* p = static_cast<TPageControl*>(c);
             // A fixed width applies whatever the captions are, and the tabs meet without a gap.
             EXPECT_EQ(p->TabRect(0).Width(), 58);
             EXPECT_EQ(p->TabRect(1).Left, p->TabRect(0).Right);
             // A tab owns its left edge but not its right: with a width of 58, offset 57 is the
             // first tab's last pixel and offset 58 the second tab's first.
             EXPECT_EQ(p->IndexOfTabAt(p->TabRect(0).Left + 57, 8), 0);
             EXPECT_EQ(p->IndexOfTabAt(p->TabRect(0).Left + 58, 8), 1);
         }},
        {"TabHeight", int64_t(30),
         [&](TControl* c, const QImage&) {
             auto* p = static_cast<TPageControl*>(c);
             // The page area starts 4 pixels below tabs of height 30, and the sheet, active since
             // the first row, moves down with it.
             EXPECT_EQ(p->DisplayRect().Top, 34);
             EXPECT_EQ(second->Top(), 34);
         }},
    };
    Run(pages, own, CommonRows(pages, nullptr, kTextInFontColour));

    // The sheets: caption, order and tab visibility show on the page control's tabs.
    pages->SetTabWidth(0);
    // The alignment goes first, since an aligned control would not keep the bounds set next.
    pages->SetAlign(alNone);
    pages->SetBounds(10, 10, 300, 150);
    // The second sheet was left active by the rows above. The sheet under test has to be the one
    // on show.
    pages->SetActivePage(first);
    std::vector<TRow> sheetRows = {
        {"Caption", std::string("A much longer caption"),
         [&](TControl*, const QImage&) {
             // Wider than the fixed 58 of before: with TabWidth back at 0 the tab follows its
             // caption.
             EXPECT_GT(pages->TabRect(0).Width(), 80);
             EXPECT_EQ(std::string(first->Caption()), "A much longer caption");
         }},
        {"PageIndex", int64_t(1),
         [&](TControl*, const QImage&) {
             // Moving the first sheet to index 1 brings the other one to the front.
             EXPECT_EQ(pages->Pages(0), second);
             EXPECT_EQ(first->TabIndex(), 1);
         }},
        {"TabVisible", int64_t(0),
         [&](TControl*, const QImage&) {
             // A sheet without a tab has no tab index, though it still belongs to the page
             // control.
             EXPECT_EQ(first->TabIndex(), -1);
             // Tab 0 is now the second sheet's, and a point 5 pixels past it hits nothing.
             EXPECT_EQ(pages->IndexOfTabAt(pages->TabRect(0).Right + 5, 8), -1); // only one tab left
             // Shown again by hand, so that the later rows work on a sheet that has its tab.
             first->SetTabVisible(true);
         }},
    };
    std::vector<TRow> sheetCommon = CommonRows(first, nullptr, kNoText);
    // A sheet's enabled state and font show on its own children; its colour is its page control's.
    Run(first, sheetRows, sheetCommon);
}

TEST_F(ExtControlTable, DateTimePicker) {
    auto* picker = new TDateTimePicker(Form);
    picker->SetParent(Form);
    picker->SetBounds(10, 10, 160, 24);
    // The whole part of the value counts days and the fraction is the time of day, so .5 is noon.
    picker->SetDateTime(TDateTime(45000.5));
    auto background = [](TControl* c) { return TPoint{c->Width() - 4, c->Height() / 2}; };
    std::vector<TRow> own = {
        {"Date", 45100.0,
         [&](TControl* c, const QImage& before) {
             auto* p = static_cast<TDateTimePicker*>(c);
             // Writing Date replaces only the whole part: 45000.5 becomes 45100.5.
             EXPECT_DOUBLE_EQ(p->DateTime().Value, 45100.5); // the time stays
             // Compared with the library's own formatting, so the test does not depend on the
             // machine's date format.
             EXPECT_EQ(p->DisplayText(), DateToStr(TDateTime(45100)));
             EXPECT_NE(Surface(c), before);
         }},
        {"Time", 0.25,
         [&](TControl* c, const QImage&) {
             // Writing Time replaces only the fraction: 45100.5 becomes 45100.25, six in the
             // morning on the same day.
             EXPECT_DOUBLE_EQ(static_cast<TDateTimePicker*>(c)->DateTime().Value, 45100.25);
         }},
        {"Kind", int64_t(dtkTime),
         [&](TControl* c, const QImage& before) {
             EXPECT_EQ(static_cast<TDateTimePicker*>(c)->DisplayText(), TimeToStr(TDateTime(0.25)));
             EXPECT_NE(Surface(c), before);
         }},
        {"DateTime", 1.75,
         [&](TControl* c, const QImage& before) {
             // Kind is still dtkTime, so of 1.75 only the fraction shows: 0.75, or 18:00.
             EXPECT_EQ(static_cast<TDateTimePicker*>(c)->DisplayText(), TimeToStr(TDateTime(0.75)));
             EXPECT_NE(Surface(c), before);
         }},
    };
    Run(picker, own, CommonRows(picker, background, kTextInFontColour));
}

TEST(MediaPlayer, PublishedPropertiesOpenTheNamedFile) {
    std::string file = (std::filesystem::temp_directory_path() / "controls_media_test.wav").string();
    // The unnamed stream closes at the end of this statement, so the four bytes are on disk before
    // the player looks for the file.
    std::ofstream(file) << "RIFF";
    TMediaPlayer player;
    TCounter notices;
    player.OnNotify = notices.Event();
    const TPropInfo* fileName = GetPropInfo(&player, "FileName");
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->PropType()->Kind, tkLString);

    // AutoOpen has to be on before the name is written, because writing the name is what opens the
    // file here.
    SetOrdProp(&player, GetPropInfo(&player, "AutoOpen"), 1);
    SetStrProp(&player, fileName, file);
    EXPECT_EQ(player.Mode(), mpStopped); // opened at once
    // No device type was chosen, so the player works it out from the file; the explicit choice
    // below overrides that.
    EXPECT_EQ(player.EffectiveDeviceType(), dtWaveAudio);
    SetEnumProp(&player, GetPropInfo(&player, "DeviceType"), "dtSequencer");
    EXPECT_EQ(player.Mode(), mpNotReady); // another device: closed
    EXPECT_EQ(player.EffectiveDeviceType(), dtSequencer);
    // The opening and the change of device have raised two notifications between them.
    EXPECT_EQ(notices.Count, 2);

    const TPropInfo* buttons = GetPropInfo(&player, "VisibleButtons");
    EXPECT_EQ(buttons->PropType()->Kind, tkSet);
    // A set property is written and read as an ordinal with one bit per member; SetToString turns
    // the bits back into names.
    SetOrdProp(&player, buttons, TButtonSet{btPlay, btStop}.Bits());
    EXPECT_EQ(SetToString(buttons->PropType(), uint32_t(GetOrdProp(&player, buttons))), "[btPlay,btStop]");
    SetOrdProp(&player, GetPropInfo(&player, "EnabledButtons"), TButtonSet{btEject}.Bits());
    EXPECT_EQ(player.EnabledButtons(), TButtonSet{btEject});

    // A file that is not there: a clear error, and the player stays closed.
    try {
        // AutoOpen is still on, so the error comes straight out of the property write.
        SetStrProp(&player, fileName, file + ".missing");
        // Reached only when nothing was thrown. It records the failure and lets the test go on to
        // remove its file.
        ADD_FAILURE() << "opened a missing file";
    } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(e.Message(), "Media file " + file + ".missing not found");
    }
    EXPECT_EQ(player.Mode(), mpNotReady);
    std::remove(file.c_str());
}

// A class of the user's with a variant property: the type information reads and writes it.
class TVariantHolder : public TComponent {
    T_CLASS(TVariantHolder, TComponent)
    static void DeclareProperties(TPublish<TVariantHolder>& p);

public:
    // A plain public field, so the test can check what the type information wrote without going
    // through it.
    TVariant Value;
};
void TVariantHolder::DeclareProperties(TPublish<TVariantHolder>& p) {
    // Published by a pointer to the member: reads and writes go to the field itself, with no
    // getter or setter between.
    p.Property("Value", &TVariantHolder::Value);
}

TEST(PublishedKinds, VariantCharDateAndSetPropertiesOnRealClasses) {
    TVariantHolder holder;
    const TPropInfo* value = GetPropInfo(&holder, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->PropType()->Kind, tkVariant);
    SetVariantProp(&holder, value, TVariant("text"));
    EXPECT_EQ(GetVariantProp(&holder, value).ToString(), "text");
    SetVariantProp(&holder, value, TVariant::Null());
    // Read from the field itself, which proves that the null reached the object.
    EXPECT_TRUE(holder.Value.IsNull());

    // These lookups go through the class, so no control has to be created.
    EXPECT_EQ(GetPropInfo(TEdit::StaticClass(), "PasswordChar")->PropType()->Kind, tkChar);
    // Comparing the type information itself is stricter than comparing Kind: date, time and
    // date-time must each keep a type of their own.
    EXPECT_EQ(GetPropInfo(TDateTimePicker::StaticClass(), "Date")->PropType(), TypeInfo<TDate>());
    EXPECT_EQ(GetPropInfo(TDateTimePicker::StaticClass(), "Time")->PropType(), TypeInfo<TTime>());
    EXPECT_EQ(GetPropInfo(TDateTimePicker::StaticClass(), "DateTime")->PropType(), TypeInfo<TDateTime>());
    const TPropInfo* icons = GetPropInfo(TForm::StaticClass(), "BorderIcons");
    // An assertion that ends the test, as the next line reads through the pointer.
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->PropType()->Kind, tkSet);
    EXPECT_EQ(GetPropInfo(TFont::StaticClass(), "Style")->PropType()->Kind, tkSet);
    EXPECT_EQ(GetPropInfo(TButton::StaticClass(), "ModalResult")->PropType(), TypeInfo<TModalResult>());
    EXPECT_EQ(GetPropInfo(TLabel::StaticClass(), "Caption")->PropType(), TypeInfo<TCaption>());
    EXPECT_EQ(GetPropInfo(TPanel::StaticClass(), "TabOrder")->PropType(), TypeInfo<TTabOrder>());
    EXPECT_EQ(GetPropInfo(TPanel::StaticClass(), "Cursor")->PropType(), TypeInfo<TCursor>());
}

} // namespace
