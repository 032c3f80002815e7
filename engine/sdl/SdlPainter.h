// The Painter on an SDL2 renderer: a window's renderer, or headless an offscreen software target
// that tests and tools save as PNG. Text comes from SDL2_ttf with cached textures per text block.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Painter.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/HiddenArea.h"
#include "engine/sdl/Surface.h"
#include "engine/sdl/Texture.h"
#include "engine/sdl/TurnedPicture.h"

namespace torva {

class SdlPainter;
class Swatches;

struct PainterResult {
    std::unique_ptr<SdlPainter> painter;  // null on failure
    std::string error;
};

class SdlPainter final : public Painter {
public:
    // Draws into `window` (not owned; it must outlive the painter).
    static PainterResult ForWindow(SDL_Window* window, bool software, const FontFiles& fonts);
    // Draws into an offscreen picture of width x height pixels; needs no video driver.
    static PainterResult Headless(int width, int height, const FontFiles& fonts);

    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    Vec2 ScreenSize() const override;
    void Clear(Color color) override;
    void FillRect(const Rect& rect, Color color, float rotation) override;
    void DrawImage(std::string_view image, const Rect& rect, Color tint, float fill,
                   float rotation) override;
    bool HasImage(std::string_view image) const override;
    Rect OpaqueArea(std::string_view image) const override;
    // Used by the software renderer only: there every pixel costs, elsewhere nothing is gained.
    void SetHidden(const Rect& area) override;
    void DrawText(std::string_view text, const Rect& rect, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view text, float size, bool bold, float wrapWidth) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    void Present() override;

    // Makes `surface` (any format) drawable as `name`, replacing an image of that name.
    bool RegisterImage(const std::string& name, const SDL_Surface& surface);
    // Frees the picture registered as `name` (pictures fetched at run time come and go); false
    // when there is none. Aliases of it draw nothing from then on.
    bool ForgetImage(const std::string& name);
    // Makes `name` draw the picture registered as `existing`, sharing its textures (pictures
    // that are the same in two sets are made once); false when there is no such picture.
    bool AliasImage(const std::string& name, const std::string& existing);
    // Width and height of a registered image, {0, 0} when unknown.
    Vec2 ImageSize(std::string_view image) const;
    // A text block rendered to a new ARGB8888 surface (for drawing text into images); null for
    // empty text. `wrapWidth` <= 0 keeps lines unbroken.
    SurfacePtr RenderText(std::string_view text, float size, bool bold, Color color,
                          float wrapWidth, HAlign align = HAlign::Left);

    // Headless only: a new size for the offscreen picture (at least 1 x 1). A window follows
    // its own size.
    void Resize(int width, int height);
    // What has been drawn since the last Clear; call before Present when drawing to a window.
    Color ReadPixel(int x, int y);
    bool SavePng(const std::string& path);
    // A copy of everything drawn so far, as ARGB8888.
    SurfacePtr Capture();

    // How many text blocks are rendered and kept; for tests and benchmarks.
    int RenderedTextCount() const { return textRenders_; }
    // How many pixels were left out because a later drawing hides them.
    long long LeftOutPixels() const { return hidden_.LeftOut(); }
    std::size_t CachedTextCount() const { return textCache_.size(); }
    static constexpr std::size_t kTextCacheLimit = 512;
    static constexpr long kTurnedPixelLimit = 8'000'000;

private:
    struct Level {
        TexturePtr texture;
        int width = 0;
        int height = 0;
        SurfacePtr pixels;  // software renderer only: what the picture is turned from
    };
    // An image with smaller copies of itself: the software renderer samples without filtering,
    // so small drawings read from a copy near their size.
    struct Picture {
        std::vector<Level> levels;
        Rect opaque;  // fractions of the picture that are fully opaque
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct CachedText {
        TexturePtr texture;
        int width = 0;
        int height = 0;
        std::list<std::string>::iterator age;
    };
    // A picture already turned, for the software renderer, where turning per draw is slow.
    struct Turned {
        TexturePtr texture;
        int width = 0;
        int height = 0;
        std::list<std::tuple<SDL_Texture*, int, int, int, Uint32>>::iterator age;
    };
    struct Fonts;

    SdlPainter(RendererPtr renderer, SDL_Window* window, SurfacePtr base,
               std::unique_ptr<Fonts> fonts);
    static PainterResult Finish(RendererPtr renderer, SDL_Window* window, SurfacePtr base,
                                const FontFiles& fonts);
    bool MakeTarget(int width, int height);
    TTF_Font* FontFor(int pixelSize, bool bold);
    const CachedText* TextTexture(std::string_view text, int size, bool bold, Color color,
                                  int wrapWidth, HAlign align);
    void ForgetPicture(Picture& picture);
    // The picture at this size and angle (half degrees) with the tint baked in, kept.
    const Turned* TurnedTexture(const Level& level, int width, int height, int step,
                                SDL_Color tint);
    // Writes the picture so turned (the part named, or all of it) into the top left of a
    // streaming texture large enough.
    bool WriteTurned(const Level& level, int width, int height, int step, SDL_Color tint,
                     SDL_Texture* texture, const TurnedPart& part = {});
    // A streaming texture of at least this size for a picture drawn once; kept by the painter.
    SDL_Texture* Scratch(int width, int height);
    void DrawTurned(const Level& level, const Rect& rect, SDL_Color tint, float rotation);
    // A fill of the whole pixels of `rect` in the draw colour `colour`, leaving out what is
    // hidden.
    void FillVisible(const SDL_FRect& rect, SDL_Color colour);
    // A translucent fill as a copy of a plain-coloured picture; false when none can be made.
    bool FillFromSwatch(const SDL_Rect& whole, SDL_Color colour);
    // A one to one copy of `texture` at `at`, leaving out what is hidden; with `shown`, only that
    // part of `at` is copied.
    void CopyVisible(SDL_Texture* texture, const SDL_Rect& at, const SDL_Rect* shown = nullptr);
    // The part of `at` on the screen and inside the clip; empty when none.
    SDL_Rect OnScreen(const SDL_Rect& at) const;
    void ApplyClip();

    // Members are destroyed in reverse order: every texture below goes before the renderer, the
    // renderer before the surface it draws into.
    SurfacePtr base_;  // headless: the renderer's own tiny surface
    RendererPtr renderer_;
    SDL_Window* window_;  // null headless
    TexturePtr target_;   // headless: the picture drawn into
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    std::unique_ptr<Fonts> fonts_;
    std::unordered_map<std::string, Picture, StringHash, std::equal_to<>> pictures_;
    std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> aliases_;
    const Picture* FindPicture(std::string_view image) const;
    std::unordered_map<std::string, CachedText> textCache_;
    std::list<std::string> textAges_;  // most recently used first
    std::unordered_map<std::string, Vec2> measures_;
    bool software_ = false;
    // Key: the level, half degrees, drawn width and height.
    // Picture, half-degree step, width, height, tint (RGBA packed). The level's texture only
    // names it here; its Level owns it.
    using TurnKey = std::tuple<SDL_Texture*, int, int, int, Uint32>;
    static int TurnStep(float rotation);
    // Whether the key was asked for since the list was last cleared (and remembers it).
    bool SeenBefore(const TurnKey& key);
    std::set<TurnKey> recentTurns_;
    std::map<TurnKey, Turned> turned_;
    std::list<TurnKey> turnedAges_;  // most recently used first
    long turnedPixels_ = 0;
    std::vector<SDL_Rect> clips_;
    HiddenArea hidden_;
    TexturePtr scratch_;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    std::unique_ptr<Swatches> swatches_;
    int textRenders_ = 0;
};

}  // namespace torva
