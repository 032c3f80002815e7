// The SDL2 painter: rectangles and images through the renderer, text blocks laid out here
// (wrapping, alignment, colour runs) and rendered once by SDL2_ttf into cached textures.
#include "engine/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL_image.h>

#include "engine/sdl/OpaqueCore.h"
#include "engine/sdl/Swatches.h"

namespace torva {
namespace {

// Values outside 0 to 1 are clamped before scaling, so the cast cannot wrap; 0.5 becomes 127.5 and
// rounds to 128.
Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color color) {
    return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

// The digit's value, or -1 for another character, which ParseHexColor takes as a reason to refuse
// the whole colour.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(std::string_view hex, Color& color) {
    // Both lengths leave an even number of digits after the '#', so the loop's read of hex[i + 1]
    // stays inside the text.
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return false;
    // Alpha starts at 1, so "#RRGGBB" gives an opaque colour. `color` itself is written only once
    // every pair has been read, and a bad colour leaves it as it was.
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < hex.size(); i += 2, ++k) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.5.
        parts[k] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    color = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// A stretch of text in one colour. Tokens and pieces name their run by its index, so the vector of
// runs must keep its order from layout to drawing.
struct Run {
    std::string text;
    Color color;
};

// Splits the <color=#...>...</color> markup into runs; a malformed tag stays as text.
std::vector<Run> ParseRuns(std::string_view text, Color base) {
    std::vector<Run> runs;
    // The bottom entry is the base colour. It is not popped, since closing a tag asks for more
    // than one entry, so back() is valid throughout.
    std::vector<Color> stack{base};
    std::string current;
    // Must be called before the stack changes: the text gathered so far belongs to the colour that
    // was on top while it was read. Empty text makes no run.
    auto flush = [&] {
        if (!current.empty()) runs.push_back({std::move(current), stack.back()});
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<color=")) {
            const std::size_t close = rest.find('>');
            Color color;
            // In "<color=#FF0000>" the '>' is at 14, so the colour is the 14 - 7 = 7 characters
            // from 7 on, and the scan moves 15 characters ahead.
            if (close != std::string_view::npos &&
                ParseHexColor(rest.substr(7, close - 7), color)) {
                flush();
                stack.push_back(color);
                i += close + 1;
                continue;
            }
        } else if (rest.starts_with("</color>") && stack.size() > 1) {
            // A closing tag with no open one does not get here; it falls through and is shown as
            // text.
            flush();
            stack.pop_back();
            i += 8;
            continue;
        }
        // One character at a time: after the '<' of a malformed tag the scan goes on right behind
        // it, so a good tag further on is still found.
        current += text[i++];
    }
    flush();
    return runs;
}

enum class TokenKind { Word, Space, Newline };

// The smallest unit the layout handles: a word, a row of spaces or one line break, each from a
// single run. A line break carries no text.
struct Token {
    TokenKind kind;
    std::string text;
    std::size_t run;
};

// Joins neighbouring characters of the same kind and run. A colour change inside a word therefore
// makes two word tokens, and a line may break between them. The bytes of a multi-byte UTF-8
// character are neither space nor newline, so they stay together.
std::vector<Token> Tokenize(const std::vector<Run>& runs) {
    std::vector<Token> tokens;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (char c : runs[r].text) {
            const TokenKind kind = c == '\n'  ? TokenKind::Newline
                                   : c == ' ' ? TokenKind::Space
                                              : TokenKind::Word;
            if (kind == TokenKind::Newline) {
                // Line breaks are not merged, so two in a row leave an empty line between them.
                tokens.push_back({kind, {}, r});
            } else if (!tokens.empty() && tokens.back().kind == kind && tokens.back().run == r) {
                tokens.back().text += c;
            } else {
                tokens.push_back({kind, std::string(1, c), r});
            }
        }
    }
    return tokens;
}

// Text placed on a line, with its width in pixels as measured by itself.
struct Piece {
    std::string text;
    std::size_t run;
    int width;
};

// `width` is the sum of the pieces' widths and must grow with them, as Append does; alignment and
// wrapping read it instead of measuring again. Spaces at the end of a line are not in it.
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
};

// Text that is empty or cannot be measured counts as 0 wide, so layout goes on without it taking
// room.
int TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0;
    int h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Bytes of the UTF-8 sequence starting at `c`.
std::size_t SequenceLength(unsigned char c) {
    // The first byte tells the length. Plain ASCII and stray continuation bytes count as 1, so a
    // caller stepping by the result moves on even through broken text.
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Fills lines greedily, word by word. Spaces wait in `spaces_` until a word follows on the same
// line, so a line ends at its last word. One object serves one call of Run, which gives its lines
// away.
class Layouter {
public:
    Layouter(TTF_Font* font, int wrapWidth) : font_(font), wrap_(wrapWidth) {
        // There is a line from the start, so lines_.back() is valid for the first word, and text
        // without tokens still yields one empty line.
        lines_.emplace_back();
    }

    std::vector<Line> Run(const std::vector<Token>& tokens) {
        for (const Token& token : tokens) {
            switch (token.kind) {
                case TokenKind::Newline:
                    Break();
                    break;
                case TokenKind::Space:
                    // Held back rather than placed: if the next word goes to a new line, these are
                    // dropped with the break.
                    spaces_.push_back({token.text, token.run, TextWidth(font_, token.text)});
                    break;
                case TokenKind::Word:
                    AddWord(token);
                    break;
            }
        }
        return std::move(lines_);
    }

private:
    // Also drops the waiting spaces, so a wrapped line starts at its word. Spaces that follow a
    // newline are collected afterwards and do stay as an indent.
    void Break() {
        lines_.emplace_back();
        spaces_.clear();
    }

    int SpacesWidth() const {
        int w = 0;
        for (const Piece& p : spaces_) w += p.width;
        return w;
    }

    // Puts the waiting spaces down before the piece, which keeps text order and brings both into
    // the line's width.
    void Append(Piece piece) {
        Line& line = lines_.back();
        for (Piece& space : spaces_) {
            line.width += space.width;
            line.pieces.push_back(std::move(space));
        }
        spaces_.clear();
        line.width += piece.width;
        line.pieces.push_back(std::move(piece));
    }

    void AddWord(const Token& token) {
        const int width = TextWidth(font_, token.text);
        Line& line = lines_.back();
        // With a wrap of 100, a line of 60, spaces of 5 and a word of 40 make 105, so the word
        // moves down. The test for an empty line keeps a too wide word from leaving a blank line
        // above it.
        if (wrap_ > 0 && !line.pieces.empty() && line.width + SpacesWidth() + width > wrap_) {
            // `line` must not be used after this: adding a line may move the vector's storage.
            Break();
        }
        // Tested after the break above, so a word too long for a line begins on a fresh one
        // instead of filling up the rest of the last.
        if (wrap_ > 0 && width > wrap_) {
            SplitLongWord(token);
            return;
        }
        Append({token.text, token.run, width});
    }

    // A word wider than the line is cut between characters.
    void SplitLongWord(const Token& token) {
        // Grows a chunk by one character at a time and measures the whole chunk each time, because
        // the font may set neighbouring characters closer than their single widths add up to.
        std::string chunk;
        int chunkWidth = 0;
        for (std::size_t i = 0; i < token.text.size();) {
            // The length is cut to what is left, so a sequence broken off at the end of the token
            // is not read past it.
            const std::size_t n = std::min(
                SequenceLength(static_cast<unsigned char>(token.text[i])), token.text.size() - i);
            const std::string next = chunk + token.text.substr(i, n);
            const int nextWidth = TextWidth(font_, next);
            // A chunk is not broken off while empty, so each line takes at least one character and
            // even a wrap of 1 pixel comes to an end.
            if (!chunk.empty() && lines_.back().width + nextWidth > wrap_) {
                Append({chunk, token.run, chunkWidth});
                Break();
                chunk = token.text.substr(i, n);
                chunkWidth = TextWidth(font_, chunk);
            } else {
                chunk = next;
                chunkWidth = nextWidth;
            }
            i += n;
        }
        // The last chunk stays on the open line, where the next word may still join it.
        if (!chunk.empty()) Append({chunk, token.run, chunkWidth});
    }

    TTF_Font* font_;
    int wrap_;
    std::vector<Line> lines_;
    std::vector<Piece> spaces_;
};

// A `wrapWidth` of 0 means no wrapping: lines then end only at newlines.
std::vector<Line> LayOut(TTF_Font* font, const std::vector<Run>& runs, int wrapWidth) {
    return Layouter(font, wrapWidth).Run(Tokenize(runs));
}

// As wide as the widest line and one line skip high per line, empty lines included. RenderText
// places its lines by the same skip, so the block has the height they need.
Vec2 BlockSize(TTF_Font* font, const std::vector<Line>& lines) {
    int width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    return {static_cast<float>(width),
            static_cast<float>(static_cast<int>(lines.size()) * TTF_FontLineSkip(font))};
}

// Multiplies the alpha of an ARGB8888 surface and leaves the colours alone, as they are not
// premultiplied. At 0.5 the factor is 128, so a pixel of alpha 128 becomes 128 * 128 / 255 = 64.
void ScaleAlpha(SDL_Surface& surface, float alpha) {
    const Uint8 k = Channel(alpha);
    for (int y = 0; y < surface.h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x) {
            const Uint32 a = (row[x] >> 24) * k / 255;
            row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
}

// One line's pieces drawn in their run colours; a run of alpha 0 only moves the pen.
void DrawLine(TTF_Font* font, const Line& line, const std::vector<Run>& runs, int x, int y,
              SDL_Surface& block) {
    std::size_t i = 0;
    while (i < line.pieces.size()) {
        std::string text;
        const std::size_t run = line.pieces[i].run;
        // Neighbouring pieces of one run, spaces included, are joined again and rendered as one
        // text, which takes fewer surfaces and lets the font space the letters across pieces.
        for (; i < line.pieces.size() && line.pieces[i].run == run; ++i)
            text += line.pieces[i].text;
        const Color color = runs[run].color;
        const int width = TextWidth(font, text);
        if (color.a > 0 && text.find_first_not_of(' ') != std::string::npos) {
            SDL_Color ink = ToSdl(color);
            // Rendered at full alpha; the run's own alpha is multiplied in once by ScaleAlpha
            // below, together with the alpha of the smoothed edges.
            ink.a = 255;
            SurfacePtr part(TTF_RenderUTF8_Blended(font, text.c_str(), ink));
            if (part) {
                SurfacePtr argb(SDL_ConvertSurfaceFormat(part.get(), SDL_PIXELFORMAT_ARGB8888, 0));
                if (argb) {
                    if (color.a < 1) ScaleAlpha(*argb, color.a);
                    // The block starts out transparent, so the pixels are copied with their alpha
                    // as they are. Blending here would apply the alpha already now, and again when
                    // the block is drawn.
                    SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_NONE);
                    SDL_Rect at{x, y, argb->w, argb->h};
                    SDL_BlitSurface(argb.get(), nullptr, &block, &at);
                }
            }
        }
        // The pen moves even if nothing was drawn, so what follows keeps its place.
        x += width;
    }
}

// Halves an ARGB8888 picture, averaging colours by their alpha so edges keep their colour.
SurfacePtr Halve(const SDL_Surface& source) {
    // An odd side loses its last row or column (5 becomes 2), and a side of 1 stays 1.
    const int w = std::max(1, source.w / 2);
    const int h = std::max(1, source.h / 2);
    SurfacePtr half(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!half) return half;
    // Clamped to the last pixel: a picture 1 wide is still asked for column 2 * 0 + 1, and gets
    // column 0 again.
    auto at = [&](int x, int y) {
        x = std::min(x, source.w - 1);
        y = std::min(y, source.h - 1);
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                               y * source.pitch)[x];
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(half->pixels) + y * half->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 quad[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                    at(2 * x + 1, 2 * y + 1)};
            // The four alphas joined by AND give 0xFF only if each of them is 0xFF.
            if ((quad[0] & quad[1] & quad[2] & quad[3]) >> 24 == 0xFF) {
                // Opaque, as most of a card is: a plain average, with no division.
                auto mean = [&](int shift) {
                    // Starting at 2 makes the division by four round: 10, 11, 11 and 11 add up to
                    // 43, and 45 >> 2 is 11, where 43 >> 2 would be 10.
                    Uint32 total = 2;
                    for (const Uint32 p : quad) total += (p >> shift) & 0xFF;
                    return (total >> 2) << shift;
                };
                row[x] = 0xFF000000u | mean(16) | mean(8) | mean(0);
                continue;
            }
            Uint32 sum[4] = {0, 0, 0, 0};
            for (const Uint32 p : quad) {
                const Uint32 a = p >> 24;
                sum[0] += a;
                sum[1] += ((p >> 16) & 0xFF) * a;
                sum[2] += ((p >> 8) & 0xFF) * a;
                sum[3] += (p & 0xFF) * a;
            }
            // Dividing by the sum of alphas lets clear pixels add no colour. One opaque red pixel
            // among three clear ones keeps red at 255 * 255 / 255 = 255 with alpha 255 / 4 = 63.
            // Four clear pixels have the sum 0 and take colour 0 instead of a division by zero.
            const Uint32 a = sum[0];
            const Uint32 r = a ? sum[1] / a : 0;
            const Uint32 g = a ? sum[2] / a : 0;
            const Uint32 b = a ? sum[3] / a : 0;
            row[x] = ((a / 4) << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return half;
}

// Corners turned `degrees` clockwise on screen (y points down) about `pivot`.
void Turn(const Vec2 (&corners)[4], Vec2 pivot, float degrees, SDL_Vertex (&out)[4]) {
    const float radians = degrees * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    // Only positions are written; the caller must still set colour and texture coordinates. At 90
    // degrees a corner one pixel right of the pivot comes to lie one pixel below it.
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = corners[i] - pivot;
        out[i].position = {pivot.x + p.x * cs - p.y * sn, pivot.y + p.x * sn + p.y * cs};
    }
}

// The whole pixels a rectangle covers as the renderer takes them (it cuts the fractions off), so
// that drawing it in parts changes no pixel.
SDL_Rect Truncated(const SDL_FRect& rect) {
    // A rectangle at 10.7 and 5.9 wide gives 10 and 5. The cast cuts towards zero, so -0.5 becomes
    // 0, not -1.
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
            static_cast<int>(rect.h)};
}

// Every pixel a rectangle turned about its centre may touch, smoothed edges included.
SDL_Rect OuterPixels(const Rect& rect, float degrees) {
    const float radians = degrees * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::fabs(std::cos(radians));
    const float sn = std::fabs(std::sin(radians));
    // Half the upright box around the turned rectangle, plus a pixel for the edges. A rectangle of
    // 100 by 40 turned by 90 degrees gives about 20 + 1 across and 50 + 1 down.
    const float halfW = (rect.w * cs + rect.h * sn) / 2 + 1;
    const float halfH = (rect.w * sn + rect.h * cs) / 2 + 1;
    const Vec2 c = rect.Center();
    // The near edges round down and the far edges up. The box may come out too large but not too
    // small, so a picture is not skipped as hidden while a rim of it shows.
    const int x0 = static_cast<int>(std::floor(c.x - halfW));
    const int y0 = static_cast<int>(std::floor(c.y - halfH));
    return {x0, y0, static_cast<int>(std::ceil(c.x + halfW)) - x0,
            static_cast<int>(std::ceil(c.y + halfH)) - y0};
}

// Rectangles that do not meet give an empty one at the corner of `a`, so a clip that leaves
// nothing stays a clip of no size.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
    return out;
}

}  // namespace

// The font files and the fonts opened from them, by pixel size and boldness. It owns the fonts,
// and a pointer handed out by FontFor is good only until CloseAll.
struct SdlPainter::Fonts {
    FontFiles files;
    bool syntheticBold = false;
    std::map<std::pair<int, bool>, TTF_Font*> open;

    ~Fonts() { CloseAll(); }
    void CloseAll() {
        for (auto& [key, font] : open) TTF_CloseFont(font);
        open.clear();
    }
};

PainterResult SdlPainter::ForWindow(SDL_Window* window, bool software, const FontFiles& fonts) {
    if (!window) return {nullptr, "no window"};
    RendererPtr renderer;
    if (!software) {
        renderer.reset(
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    }
    // Reached when software was asked for and also when no accelerated renderer could be made, so
    // a window may end up with the software renderer unasked.
    if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) return {nullptr, std::string("cannot make a renderer: ") + SDL_GetError()};
    return Finish(std::move(renderer), window, nullptr, fonts);
}

PainterResult SdlPainter::Headless(int width, int height, const FontFiles& fonts) {
    // A software renderer needs a surface to be made for, and one pixel is enough: the drawing
    // goes into the texture that MakeTarget sets. The renderer keeps using this surface, so it
    // must outlive the renderer.
    SurfacePtr base(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!base) return {nullptr, std::string("cannot make a surface: ") + SDL_GetError()};
    RendererPtr renderer(SDL_CreateSoftwareRenderer(base.get()));
    if (!renderer) {
        return {nullptr, std::string("cannot make a software renderer: ") + SDL_GetError()};
    }
    PainterResult result = Finish(std::move(renderer), nullptr, std::move(base), fonts);
    if (result.painter && !result.painter->MakeTarget(width, height)) {
        return {nullptr, std::string("cannot make the offscreen picture: ") + SDL_GetError()};
    }
    return result;
}

// The common end of both ways to make a painter. It takes over the renderer and its surface; on
// failure the result holds no painter, only the reason.
PainterResult SdlPainter::Finish(RendererPtr renderer, SDL_Window* window, SurfacePtr base,
                                 const FontFiles& fonts) {
    auto fontSet = std::make_unique<Fonts>();
    fontSet->files = fonts;
    // Without a bold file of its own, bold text is the regular font with SDL_ttf's bold style,
    // which FontFor sets.
    fontSet->syntheticBold = fonts.bold.empty() || fonts.bold == fonts.regular;
    if (fontSet->files.bold.empty()) fontSet->files.bold = fonts.regular;
    if (TTF_Init() != 0) {
        renderer.reset();  // before the surface it draws into
        return {nullptr, std::string("cannot start SDL_ttf: ") + TTF_GetError()};
    }
    // From here on the painter's destructor matches TTF_Init with TTF_Quit, also when the font
    // test below fails.
    std::unique_ptr<SdlPainter> painter(
        new SdlPainter(std::move(renderer), window, std::move(base), std::move(fontSet)));
    // Opening a regular font now reports a bad font file at once, instead of text that silently
    // does not appear.
    if (!painter->FontFor(16, false)) {
        return {nullptr, "cannot open the font " + fonts.regular + ": " + TTF_GetError()};
    }
    return {std::move(painter), {}};
}

SdlPainter::SdlPainter(RendererPtr renderer, SDL_Window* window, SurfacePtr base,
                       std::unique_ptr<Fonts> fonts)
    : base_(std::move(base)),
      renderer_(std::move(renderer)),
      window_(window),
      fonts_(std::move(fonts)),
      swatches_(std::make_unique<Swatches>(*renderer_)) {
    // Blending is the resting state. Clear and FillRect switch it off for a while and must switch
    // it back on, as the other drawing relies on it.
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    // Asked of the renderer itself rather than taken from the caller's wish, since ForWindow may
    // have fallen back to software.
    software_ =
        SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The textures, the renderer and its surface go after this, in the members' order.
SdlPainter::~SdlPainter() {
    // The fonts must be closed while SDL_ttf still runs.
    fonts_.reset();
    TTF_Quit();
}

// Makes and selects the offscreen picture, at least 1 by 1. If the texture cannot be made, the old
// picture, its size and its clips stay in use.
bool SdlPainter::MakeTarget(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    TexturePtr target(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height));
    if (!target) return false;
    SDL_SetRenderTarget(renderer_.get(), target.get());
    target_ = std::move(target);  // the old picture goes once it is no longer drawn into
    targetWidth_ = width;
    targetHeight_ = height;
    // Clips pushed before are dropped; a PopClip that comes later finds the stack empty and does
    // nothing.
    clips_.clear();
    ApplyClip();
    return true;
}

void SdlPainter::Resize(int width, int height) {
    // With a window there is nothing to keep: ScreenSize asks the renderer for the current size.
    if (!window_) MakeTarget(width, height);
}

Vec2 SdlPainter::ScreenSize() const {
    if (!window_) return {static_cast<float>(targetWidth_), static_cast<float>(targetHeight_)};
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    // At least one pixel a side, even if the query fails and leaves both at 0.
    return {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
}

void SdlPainter::Clear(Color color) {
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, c.a);
    if (hidden_.Empty()) {
        SDL_RenderClear(renderer_.get());
        return;
    }
    // Filling without blending sets the pixels as clearing does, and can leave parts out.
    const Vec2 size = ScreenSize();
    const SDL_Rect screen{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    // Cutting one rectangle out of another leaves at most four strips: above, below, left and
    // right.
    SDL_Rect parts[4];
    const int count = hidden_.Outside(screen, parts);
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
    if (count > 0) SDL_RenderFillRects(renderer_.get(), parts, count);
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void SdlPainter::FillRect(const Rect& rect, Color color, float rotation) {
    if (rect.w <= 0 || rect.h <= 0 || color.a <= 0) return;
    const SDL_Color c = ToSdl(color);
    // Less than a hundredth of a degree counts as upright and takes the cheaper way along whole
    // pixels.
    if (std::fabs(rotation) < 0.01f) {
        SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, c.a);
        // An opaque fill replaces what lies below: without blending the software renderer fills
        // whole rows at once instead of mixing each pixel (a full-screen board costs a twentieth).
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
        FillVisible({rect.x, rect.y, rect.w, rect.h}, c);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
        return;
    }
    // A turned rectangle is drawn whole or not at all: it is left out only when the box around it
    // is hidden entirely.
    if (hidden_.Covers(OuterPixels(rect, rotation))) return;
    const Vec2 corners[4] = {{rect.x, rect.y},
                             {rect.x + rect.w, rect.y},
                             {rect.x + rect.w, rect.y + rect.h},
                             {rect.x, rect.y + rect.h}};
    SDL_Vertex vertices[4];
    Turn(corners, rect.Center(), rotation, vertices);
    for (SDL_Vertex& v : vertices) {
        v.color = c;
        v.tex_coord = {0, 0};
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_.get(), nullptr, vertices, 4, indices, 6);
}

// Fills what is not hidden. The caller must have set the draw colour and the blend mode; `colour`
// is passed along for the swatch, which does not use them.
void SdlPainter::FillVisible(const SDL_FRect& rect, SDL_Color colour) {
    const SDL_Rect whole = Truncated(rect);
    // A rectangle less than a pixel wide or high after cutting has no whole pixels to split, so it
    // goes to the renderer with its fractions.
    const bool wholePixels = whole.w >= 1 && whole.h >= 1;
    // See-through fills on the software renderer are copied from a texture of the colour. If no
    // swatch can be had, the normal fill below does the work.
    if (software_ && colour.a < 255 && wholePixels && FillFromSwatch(whole, colour)) return;
    if (hidden_.Empty() || !wholePixels) {
        SDL_RenderFillRectF(renderer_.get(), &rect);
        return;
    }
    SDL_Rect parts[4];
    const int count = hidden_.Outside(whole, parts);
    if (count > 0) SDL_RenderFillRects(renderer_.get(), parts, count);
}

// True means nothing is left to do, also when the rectangle lies off the picture; false means no
// swatch was to be had and the caller must fill by itself.
bool SdlPainter::FillFromSwatch(const SDL_Rect& whole, SDL_Color colour) {
    // Only the part on the picture is copied, so a swatch need be no larger than the screen.
    const Vec2 size = ScreenSize();
    const SDL_Rect screen{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&whole, &screen, &shown)) return true;
    SDL_Texture* swatch = swatches_->Get(colour, shown.w, shown.h);
    if (!swatch) return false;
    // The alpha goes on as the texture's modulation and is set anew before each copy.
    SDL_SetTextureAlphaMod(swatch, colour.a);
    CopyVisible(swatch, shown);
    return true;
}

SDL_Rect SdlPainter::OnScreen(const SDL_Rect& at) const {
    const Vec2 size = ScreenSize();
    SDL_Rect area{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    // The top clip is enough, because PushClip has already cut it to the ones below it.
    if (!clips_.empty()) area = Intersect(area, clips_.back());
    SDL_Rect shown{at.x, at.y, 0, 0};
    // Without an overlap the width or height ends up zero or less, which DrawTurned tests for
    // before it goes on.
    SDL_IntersectRect(&at, &area, &shown);
    return shown;
}

// Copies one to one, leaving out the hidden part. `at` is where the texture's corner lies on
// screen, even if `shown` narrows what is copied.
void SdlPainter::CopyVisible(SDL_Texture* texture, const SDL_Rect& at, const SDL_Rect* shown) {
    SDL_Rect parts[4];
    const int count = hidden_.Outside(shown ? *shown : at, parts);
    for (int i = 0; i < count; ++i) {
        // From screen to texture pixels: with `at` starting at 100, a part starting at 130 is read
        // from column 30.
        const SDL_Rect from{parts[i].x - at.x, parts[i].y - at.y, parts[i].w, parts[i].h};
        SDL_RenderCopy(renderer_.get(), texture, &from, &parts[i]);
    }
}

// A picture's own name goes before an alias, and an alias is followed for one step. What is
// returned has at least one level, so callers may read levels[0].
const SdlPainter::Picture* SdlPainter::FindPicture(std::string_view image) const {
    auto found = pictures_.find(image);
    if (found == pictures_.end()) {
        const auto alias = aliases_.find(image);
        if (alias == aliases_.end()) return nullptr;
        found = pictures_.find(alias->second);
        if (found == pictures_.end()) return nullptr;
    }
    return found->second.levels.empty() ? nullptr : &found->second;
}

bool SdlPainter::AliasImage(const std::string& name, const std::string& existing) {
    // `existing` must name a picture itself, not another alias, since FindPicture does not follow
    // a second step.
    if (name == existing || !pictures_.contains(existing)) return false;
    if (auto own = pictures_.find(name); own != pictures_.end()) {
        // A picture of this name would be found before the alias, so it has to go, along with its
        // turned copies.
        ForgetPicture(own->second);
        pictures_.erase(own);
    }
    aliases_[name] = existing;
    return true;
}

// Takes one of three ways: a straight copy for an upright picture, DrawTurned for a whole one on
// the software renderer, and a textured quad for the rest. `fill` shows that share of the picture
// from its left edge.
void SdlPainter::DrawImage(std::string_view image, const Rect& rect, Color tint, float fill,
                           float rotation) {
    const Picture* picture = FindPicture(image);
    if (picture == nullptr) return;
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (rect.w <= 0 || rect.h <= 0 || fill <= 0 || tint.a <= 0) return;
    const std::vector<Level>& levels = picture->levels;
    // Levels run from large to small, and the smallest that still has 95% of the drawn size is
    // taken. For square levels of 400, 200 and 100, a size of 105 needs 99.75 and takes 100; a
    // size of 110 needs 104.5 and stays at 200.
    std::size_t pick = 0;
    while (pick + 1 < levels.size() &&
           static_cast<float>(levels[pick + 1].width) >= rect.w * 0.95f &&
           static_cast<float>(levels[pick + 1].height) >= rect.h * 0.95f) {
        ++pick;
    }
    const Level& level = levels[pick];
    const SDL_Color c = ToSdl(tint);
    // Every draw from a level shares its texture, so the tint of an earlier draw would still be on
    // it if it were not set each time.
    SDL_SetTextureColorMod(level.texture.get(), c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(level.texture.get(), c.a);
    // Source and destination are cut by the same share, so the picture is not squeezed: a fill of
    // 0.5 takes 32 of 64 columns into half the width. At least one column is taken.
    const SDL_Rect source{
        0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(level.width) * fill))),
        level.height};
    const SDL_FRect destination{rect.x, rect.y, rect.w * fill, rect.h};
    const bool sized = std::fabs(rect.w - static_cast<float>(level.width)) < 1 &&
                       std::fabs(rect.h - static_cast<float>(level.height)) < 1;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    // An accelerated renderer copies an upright picture at any size and tint. The software one
    // does so only for a picture at about its level's size without tint, or for one partly filled.
    if (std::fabs(rotation) < 0.01f && (!software_ || (sized && plain) || fill < 1)) {
        const SDL_Rect whole = Truncated(destination);
        if (hidden_.Covers(whole)) return;
        // Only with exactly the level's size do screen and texture pixels match one to one, which
        // CopyVisible needs to leave out the hidden part.
        if (software_ && fill >= 1 && whole.w == level.width && whole.h == level.height) {
            CopyVisible(level.texture.get(), whole);
        } else {
            SDL_RenderCopyF(renderer_.get(), level.texture.get(), &source, &destination);
        }
        return;
    }
    // The software renderer scales, turns and tints slowly: a picture at rest is drawn from a
    // copy made at its drawn size, angle and tint.
    if (software_ && fill >= 1) {
        DrawTurned(level, rect, c, rotation);
        return;
    }
    if (hidden_.Covers(OuterPixels(rect, rotation))) return;
    // The cut part turns about the whole rectangle's centre. A textured quad costs far less on
    // the software renderer than RenderCopyEx, which makes a turned copy of the picture per call.
    const float u = static_cast<float>(source.w) / static_cast<float>(level.width);
    const Vec2 uv[4] = {{0, 0}, {u, 0}, {u, 1}, {0, 1}};
    const Vec2 corners[4] = {{rect.x, rect.y},
                             {rect.x + rect.w * fill, rect.y},
                             {rect.x + rect.w * fill, rect.y + rect.h},
                             {rect.x, rect.y + rect.h}};
    SDL_Vertex vertices[4];
    Turn(corners, rect.Center(), rotation, vertices);
    for (int i = 0; i < 4; ++i) {
        vertices[i].color = c;
        vertices[i].tex_coord = {uv[i].x, uv[i].y};
    }
    // The tint is already in the vertices; left on the texture as well, it could be applied twice.
    SDL_SetTextureColorMod(level.texture.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(level.texture.get(), 255);
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_.get(), level.texture.get(), vertices, 4, indices, 6);
}

namespace {

// One number for each tint, so that it can be part of a TurnKey.
Uint32 Packed(SDL_Color c) {
    return (Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | Uint32{c.a};
}

}  // namespace

// Turns the level's pixels into the top left corner of `texture`, which must be a streaming
// texture of at least the turned size. `step` counts half degrees, so 90 means 45 degrees. False
// when the level kept no pixels or the texture cannot be locked.
bool SdlPainter::WriteTurned(const Level& level, int width, int height, int step, SDL_Color tint,
                             SDL_Texture* texture, const TurnedPart& part) {
    const TurnedSize size = TurnedBounds(width, height, static_cast<float>(step) * 0.5f);
    const SDL_Rect area{0, 0, size.width, size.height};
    void* pixels = nullptr;
    int pitch = 0;
    if (!level.pixels || SDL_LockTexture(texture, &area, &pixels, &pitch) != 0) return false;
    TurnPicture(*level.pixels, width, height, static_cast<float>(step) * 0.5f, tint,
                static_cast<Uint32*>(pixels), pitch, part);
    SDL_UnlockTexture(texture);
    return true;
}

const SdlPainter::Turned* SdlPainter::TurnedTexture(const Level& level, int width, int height,
                                                    int step, SDL_Color tint) {
    // The level is known by its texture's address, so ForgetPicture must drop these entries before
    // the texture goes: a new texture could get the same address.
    const TurnKey key{level.texture.get(), step, width, height, Packed(tint)};
    if (auto found = turned_.find(key); found != turned_.end()) {
        // Moves the entry to the front as the last used. Splicing keeps list iterators valid, so
        // the stored `age` still points to it.
        turnedAges_.splice(turnedAges_.begin(), turnedAges_, found->second.age);
        return &found->second;
    }
    const TurnedSize size = TurnedBounds(width, height, static_cast<float>(step) * 0.5f);
    const long pixels = static_cast<long>(size.width) * size.height;
    // The longest unused copies go until the new one fits. One that is larger than the limit by
    // itself empties the store and is still kept.
    while (!turned_.empty() && turnedPixels_ + pixels > kTurnedPixelLimit) {
        const auto oldest = turned_.find(turnedAges_.back());
        turnedPixels_ -= static_cast<long>(oldest->second.width) * oldest->second.height;
        turned_.erase(oldest);
        turnedAges_.pop_back();
    }
    TexturePtr texture(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
    if (!texture) return nullptr;
    if (!WriteTurned(level, width, height, step, tint, texture.get())) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // The list, the total and the map change together, and only after the texture is ready, so a
    // failure above leaves them in step.
    turnedAges_.push_front(key);
    turnedPixels_ += pixels;
    auto [it, inserted] = turned_.emplace(
        key, Turned{std::move(texture), size.width, size.height, turnedAges_.begin()});
    return &it->second;
}

// One shared texture for pictures not worth keeping; what it holds lasts until the next call. It
// grows but does not shrink: 300 by 100 followed by 100 by 300 makes it 300 by 300, so callers
// must use only the corner they wrote.
SDL_Texture* SdlPainter::Scratch(int width, int height) {
    if (scratch_ && scratchWidth_ >= width && scratchHeight_ >= height) {
        // What was drawn from it must be drawn before it is written again.
        SDL_RenderFlush(renderer_.get());
        return scratch_.get();
    }
    scratch_.reset();  // before its larger successor is made
    scratchWidth_ = std::max(width, scratchWidth_);
    scratchHeight_ = std::max(height, scratchHeight_);
    scratch_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, scratchWidth_, scratchHeight_));
    if (scratch_) SDL_SetTextureBlendMode(scratch_.get(), SDL_BLENDMODE_BLEND);
    return scratch_.get();
}

void SdlPainter::DrawTurned(const Level& level, const Rect& rect, SDL_Color tint, float rotation) {
    // Wholly hidden, it needs neither drawing nor a copy.
    if (hidden_.Covers(OuterPixels(rect, rotation))) return;
    // Turned at the drawn size, so it is copied one to one.
    const int width = std::max(1, static_cast<int>(std::lround(rect.w)));
    const int height = std::max(1, static_cast<int>(std::lround(rect.h)));
    const int step = TurnStep(rotation);
    const TurnKey key{level.texture.get(), step, width, height, Packed(tint)};
    // The same bounds as WriteTurned works out, so `at` has exactly the size of what is written.
    const TurnedSize size = TurnedBounds(width, height, static_cast<float>(step) * 0.5f);
    const Vec2 center = rect.Center();
    // Centred on the rectangle and set to whole pixels: a centre of 200 and a width of 141 give
    // 129.5, which rounds to 130.
    const SDL_Rect at{static_cast<int>(std::lround(center.x - static_cast<float>(size.width) / 2)),
                      static_cast<int>(std::lround(center.y - static_cast<float>(size.height) / 2)),
                      size.width, size.height};
    // A card on the move asks for a new size or angle every frame, a fading picture for a new
    // tint: keeping a copy of each would cost more than it saves. Only a picture asked for the
    // same way twice (at rest) is kept; until then it is turned into a scratch picture, by the
    // same code, so that it looks the same either way.
    if (turned_.find(key) == turned_.end() && !SeenBefore(key)) {
        // What is off the screen or hidden is neither turned nor copied.
        SDL_Rect shown = OnScreen(at);
        if (shown.w <= 0 || shown.h <= 0) return;
        // Both areas are counted from the turned picture's own corner, not from the screen's.
        const TurnedPart part{{shown.x - at.x, shown.y - at.y, shown.w, shown.h},
                              hidden_.Within(at)};
        SDL_Texture* scratch = Scratch(size.width, size.height);
        if (scratch && WriteTurned(level, width, height, step, tint, scratch, part)) {
            CopyVisible(scratch, at, &shown);
        }
        return;
    }
    const Turned* turned = TurnedTexture(level, width, height, step, tint);
    if (turned) CopyVisible(turned->texture.get(), at);
}

int SdlPainter::TurnStep(float rotation) {
    // fmod keeps the sign, so a negative angle is lifted by a full turn: -90 becomes 270, which is
    // step 540.
    float degrees = std::fmod(rotation, 360.0f);
    if (degrees < 0) degrees += 360;
    // Half a degree steps: finer than the eye follows on a moving card.
    return static_cast<int>(std::lround(degrees * 2)) % 720;
}

bool SdlPainter::SeenBefore(const TurnKey& key) {
    constexpr size_t kRemembered = 4096;
    // Keeps the set from growing without end. Forgetting a key costs one more drawing through the
    // scratch picture, nothing else.
    if (recentTurns_.size() > kRemembered) recentTurns_.clear();
    // insert reports false when the key was already there, so asking and noting are one step.
    return !recentTurns_.insert(key).second;
}

bool SdlPainter::HasImage(std::string_view image) const {
    return FindPicture(image) != nullptr;
}

Rect SdlPainter::OpaqueArea(std::string_view image) const {
    const Picture* picture = FindPicture(image);
    return picture == nullptr ? Rect{} : picture->opaque;
}

void SdlPainter::SetHidden(const Rect& area) {
    // With an accelerated renderer the area stays empty, and the tests for hidden parts leave
    // nothing out.
    hidden_.Set(software_ ? area : Rect{});
}

Vec2 SdlPainter::ImageSize(std::string_view image) const {
    const Picture* picture = FindPicture(image);
    if (picture == nullptr) return {};
    // Level 0 has the size the picture was registered with; the others are its halves.
    return {static_cast<float>(picture->levels[0].width),
            static_cast<float>(picture->levels[0].height)};
}

// Drops a picture's levels and the turned copies made from them. The copies go first, as they are
// recognised by the addresses of the level textures.
void SdlPainter::ForgetPicture(Picture& picture) {
    for (auto it = turned_.begin(); it != turned_.end();) {
        const bool stale =
            std::any_of(picture.levels.begin(), picture.levels.end(),
                        [&](const Level& l) { return l.texture.get() == std::get<0>(it->first); });
        if (!stale) {
            ++it;
            continue;
        }
        // The pixel total and the age list must lose the entry along with the map, or
        // TurnedTexture would count and look for copies that are gone.
        turnedPixels_ -= static_cast<long>(it->second.width) * it->second.height;
        turnedAges_.erase(it->second.age);
        it = turned_.erase(it);
    }
    picture.levels.clear();
}

// Builds the whole set of levels before touching the stored picture, so a failure leaves an older
// one of that name in use. The surface is converted into a copy and stays the caller's.
bool SdlPainter::RegisterImage(const std::string& name, const SDL_Surface& surface) {
    SurfacePtr current(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!current) return false;
    Picture picture;
    picture.opaque = FindOpaqueCore(*current);
    while (current) {
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer_.get(), current.get()));
        // A level that cannot be made ends the row; the larger ones already made are still used.
        if (!texture) break;
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        Level level{std::move(texture), current->w, current->h, nullptr};
        // At most five levels, and none after the first with a side under 32. A picture of 256 by
        // 256 gets 256, 128, 64, 32 and 16; one of 100 by 40 stops at 50 by 20.
        const bool smallest = current->w < 32 || current->h < 32 || picture.levels.size() >= 4;
        // Must come before the pixels are moved into the level below, since it reads them.
        SurfacePtr next = smallest ? nullptr : Halve(*current);
        // The software renderer turns pictures in our own code, which reads their pixels.
        if (software_) level.pixels = std::move(current);
        picture.levels.push_back(std::move(level));
        current = std::move(next);
    }
    if (picture.levels.empty()) return false;
    aliases_.erase(name);  // a name of its own again
    auto found = pictures_.find(name);
    if (found != pictures_.end()) {
        ForgetPicture(found->second);
        found->second = std::move(picture);
    } else {
        pictures_.emplace(name, std::move(picture));
    }
    return true;
}

// Aliases of the picture are kept; they find nothing until a picture of that name is registered
// again.
bool SdlPainter::ForgetImage(const std::string& name) {
    const auto found = pictures_.find(name);
    if (found == pictures_.end()) return false;
    ForgetPicture(found->second);
    pictures_.erase(found);
    return true;
}

// Null when the file cannot be opened. The font belongs to the store, and a later call may close
// it to make room, so it must not be held across another call.
TTF_Font* SdlPainter::FontFor(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(pixelSize, bold);
    if (const auto found = fonts_->open.find(key); found != fonts_->open.end()) {
        return found->second;
    }
    // Scale animations ask for many sizes; the rendered text stays cached without its font.
    if (fonts_->open.size() >= 48) fonts_->CloseAll();
    const std::string& file = bold ? fonts_->files.bold : fonts_->files.regular;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) return nullptr;
    // Only for a regular file standing in; a real bold file would otherwise be thickened twice.
    if (bold && fonts_->syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    fonts_->open.emplace(key, font);
    return font;
}

// Lays the text out, then draws it line by line into a new transparent surface. Null when there is
// no font or nothing to show.
SurfacePtr SdlPainter::RenderText(std::string_view text, float size, bool bold, Color color,
                                  float wrapWidth, HAlign align) {
    TTF_Font* font = FontFor(static_cast<int>(std::lround(size)), bold);
    if (!font || text.empty()) return nullptr;
    const std::vector<Run> runs = ParseRuns(text, color);
    // 0 means no wrapping, so a width between 0 and 1 is raised to 1 to remain a limit.
    const std::vector<Line> lines =
        LayOut(font, runs, wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth)) : 0);
    const Vec2 block = BlockSize(font, lines);
    // Text of spaces alone ends here: they wait for a word that does not come, and the block is 0
    // wide.
    if (block.x < 1 || block.y < 1) return nullptr;
    const int width = static_cast<int>(block.x);
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, static_cast<int>(block.y), 32,
                                                      SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    SDL_FillRect(surface.get(), nullptr, 0);
    const int skip = TTF_FontLineSkip(font);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // In a block 200 wide, a line of 150 leaves 50 free: it starts at 25 when centred and at
        // 50 when set right.
        const int free = width - lines[i].width;
        const int x = align == HAlign::Left ? 0 : align == HAlign::Center ? free / 2 : free;
        DrawLine(font, lines[i], runs, x, static_cast<int>(i) * skip, *surface);
    }
    ++textRenders_;
    return surface;
}

// A text block from the store, or rendered now. Entries are aged as in TurnedTexture, but counted
// rather than measured in pixels.
const SdlPainter::CachedText* SdlPainter::TextTexture(std::string_view text, int size, bool bold,
                                                      Color color, int wrapWidth, HAlign align) {
    const SDL_Color c = ToSdl(color);
    std::string key;
    key.reserve(text.size() + 32);
    key.append(text);
    key += '\x1f';
    // What changes the rendered pixels goes into the key. The alpha is left out on purpose, so a
    // fading text keeps using one texture.
    key += std::to_string(size) + (bold ? "b" : "r") + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b) + "w" + std::to_string(wrapWidth) + "a" +
           std::to_string(static_cast<int>(align));
    if (auto found = textCache_.find(key); found != textCache_.end()) {
        textAges_.splice(textAges_.begin(), textAges_, found->second.age);
        return &found->second;
    }
    // Rendered at full alpha to fit the key without one; DrawText puts the alpha on when drawing.
    // Colours from tags keep their own alpha.
    Color opaque = color;
    opaque.a = 1;
    SurfacePtr surface = RenderText(text, static_cast<float>(size), bold, opaque,
                                    static_cast<float>(wrapWidth), align);
    if (!surface) return nullptr;
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer_.get(), surface.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Room is made only once the new texture exists, so a failed one pushes nothing out.
    if (textCache_.size() >= kTextCacheLimit) {
        const auto oldest = textCache_.find(textAges_.back());
        textCache_.erase(oldest);
        textAges_.pop_back();
    }
    textAges_.push_front(key);
    auto [it, inserted] = textCache_.emplace(
        key, CachedText{std::move(texture), surface->w, surface->h, textAges_.begin()});
    return &it->second;
}

void SdlPainter::DrawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0) return;
    // The same limits as in FontFor, applied before the key is made, so sizes beyond them share
    // one entry.
    const int size = std::clamp(static_cast<int>(std::lround(style.size)), 1, 512);
    const int wrap = style.wrap ? std::max(1, static_cast<int>(rect.w)) : 0;
    const CachedText* block = TextTexture(text, size, style.bold, style.color, wrap, style.halign);
    if (!block) return;
    const Vec2 corner = AlignBlock(rect, static_cast<float>(block->width),
                                   static_cast<float>(block->height), style.halign, style.valign);
    const float x = corner.x;
    const float y = corner.y;
    SDL_SetTextureAlphaMod(block->texture.get(), ToSdl(style.color).a);
    // Whole pixels and the block's own size, so the letters are copied without scaling.
    const SDL_Rect at{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                      block->width, block->height};
    SDL_RenderCopy(renderer_.get(), block->texture.get(), nullptr, &at);
}

// Lays the text out as for drawing but renders nothing. The result is kept by text, size, weight
// and wrap; a failure to open the font is not kept and is tried again.
Vec2 SdlPainter::MeasureText(std::string_view text, float size, bool bold, float wrapWidth) {
    if (text.empty()) return {};
    const int pixels = std::clamp(static_cast<int>(std::lround(size)), 1, 512);
    const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth)) : 0;
    std::string key(text);
    key += '\x1f' + std::to_string(pixels) + (bold ? "b" : "r") + std::to_string(wrap);
    if (const auto found = measures_.find(key); found != measures_.end()) return found->second;
    TTF_Font* font = FontFor(pixels, bold);
    if (!font) return {};
    // The colour does not matter for the size. The tags must still be parsed, so that they take no
    // room and split words as in the drawn text.
    const Vec2 measured = BlockSize(font, LayOut(font, ParseRuns(text, Color::Black()), wrap));
    // Measurements are cheap to make again, so they are dropped together instead of by age.
    if (measures_.size() >= 4 * kTextCacheLimit) measures_.clear();
    measures_.emplace(std::move(key), measured);
    return measured;
}

void SdlPainter::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_.get(), nullptr);
    } else {
        SDL_RenderSetClipRect(renderer_.get(), &clips_.back());
    }
}

void SdlPainter::PushClip(const Rect& rect) {
    SDL_Rect clip{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
                  static_cast<int>(std::ceil(rect.w)), static_cast<int>(std::ceil(rect.h))};
    // A negative size becomes an empty clip, which lets nothing through.
    clip.w = std::max(0, clip.w);
    clip.h = std::max(0, clip.h);
    // Cut to the clip below, so the top entry alone says what may be drawn, and PopClip only has
    // to apply the one beneath it.
    if (!clips_.empty()) clip = Intersect(clips_.back(), clip);
    clips_.push_back(clip);
    ApplyClip();
}

void SdlPainter::PopClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    ApplyClip();
}

void SdlPainter::Present() {
    if (window_) {
        SDL_RenderPresent(renderer_.get());
    } else {
        // There is nothing to show without a window, but the queued drawing still has to be
        // carried out.
        SDL_RenderFlush(renderer_.get());
    }
}

// Transparent black for a place outside the picture or a failed read, which the caller cannot tell
// from a pixel that really is transparent black.
Color SdlPainter::ReadPixel(int x, int y) {
    const Vec2 size = ScreenSize();
    if (x < 0 || y < 0 || x >= static_cast<int>(size.x) || y >= static_cast<int>(size.y))
        return {0, 0, 0, 0};
    Uint32 pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    if (SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) {
        return {0, 0, 0, 0};
    }
    auto channel = [&](int shift) { return static_cast<float>((pixel >> shift) & 0xFF) / 255.0f; };
    // Alpha is in the top byte and comes last here: 0xFF336699 gives red 0.2, green 0.4, blue 0.6
    // and alpha 1.
    return {channel(16), channel(8), channel(0), channel(24)};
}

// A copy of the whole picture that the caller owns, or null. With a window it must be taken before
// Present, as SDL does not promise what the back buffer holds afterwards.
SurfacePtr SdlPainter::Capture() {
    const Vec2 size = ScreenSize();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.x), static_cast<int>(size.y), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shot) return shot;
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                             shot->pitch) != 0) {
        return nullptr;
    }
    return shot;
}

// False both when the picture cannot be read and when the file cannot be written.
bool SdlPainter::SavePng(const std::string& path) {
    const SurfacePtr shot = Capture();
    return shot && IMG_SavePNG(shot.get(), path.c_str()) == 0;
}

}  // namespace torva
