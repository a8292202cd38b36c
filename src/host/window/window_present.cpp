#include "host/window/window_present.h"

#include "host/display/changed_areas.h"
#include "host/window/window_renderer.h"

namespace {

constexpr size_t kPixelBytes = sizeof(uint32_t);

bool same_rect(const PictureRect& a, const PictureRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

WindowPresenter::WindowPresenter(SDL_Renderer* renderer, SDL_Texture* texture)
    : renderer_(renderer), texture_(texture), window_(SDL_RenderGetWindow(renderer)) {
    SDL_RenderGetLogicalSize(renderer_, &logical_width_, &logical_height_);
    integer_scale_ = SDL_RenderGetIntegerScale(renderer_);
    // SDL's software renderer draws on the window's own picture. Where the
    // picture is only ever scaled (no 4:3 stretch), it is drawn there
    // straight, and the renderer goes: a window's picture is not shared
    // with a renderer.
    if (integer_scale_ && renderer_keeps_picture(renderer_)) {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
    }
    rects_sent_.reserve(kMostChangedAreas);
    areas_.reserve(kMostChangedAreas);
    apply_logical_size();
}

WindowPresenter::~WindowPresenter() {
    drop_scaled();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::set_fit(bool fit) {
    if (fit == fit_) return;
    fit_ = fit;
    drop_scaled();
    apply_logical_size();
    // What the new way shows is made from the whole picture, not from the
    // lines changed since the old way last showed it.
    composer_.invalidate();
}

void WindowPresenter::apply_logical_size() {
    if (!renderer_) return;
    if (stretched()) {
        SDL_RenderSetLogicalSize(renderer_, logical_width_, logical_height_);
        SDL_RenderSetIntegerScale(renderer_, integer_scale_);
    } else {
        // The renderer's pixels are the window's: the scaled picture goes in as it is.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        SDL_RenderSetIntegerScale(renderer_, SDL_FALSE);
    }
}

void WindowPresenter::drop_scaled() {
    if (scaled_ && scaled_->texture) SDL_DestroyTexture(scaled_->texture);
    scaled_.reset();
}

bool WindowPresenter::place_picture(int width, int height, bool streaming) {
    const PictureRect rect = fit_ ? fit_picture(width, height, logical_width_, logical_height_)
                                  : whole_scale_picture(width, height, kComposeWidth, kComposeHeight);
    if (scaled_ && same_rect(scaled_->rect, rect)) return false;
    drop_scaled();
    if (rect.w <= 0 || rect.h <= 0) return false;
    SDL_Texture* texture = nullptr;
    if (renderer_) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, rect.w, rect.h);
        if (!texture) return false;
    }
    scaled_ = std::make_unique<Scaled>(
        Scaled{rect, SharpScaler(kComposeWidth, kComposeHeight, rect.w, rect.h, streaming), texture});
    convert_line_.assign(size_t(rect.w), 0);
    return true;
}

template <typename Run>
void WindowPresenter::for_each_changed_area(Run run) const {
    for (const PictureRect& area : areas_) {
        PictureRect scaled{};
        int end_row = 0, end_column = 0;
        scaled_->scaler.rows_reached(area.y, area.y + area.h, scaled.y, end_row);
        scaled_->scaler.columns_reached(area.x, area.x + area.w, scaled.x, end_column);
        scaled.h = end_row - scaled.y;
        scaled.w = end_column - scaled.x;
        if (scaled.w > 0 && scaled.h > 0) run(scaled);
    }
}

void WindowPresenter::show(const pc98::Machine& machine, bool redraw) {
    if (composer_.update(machine) > 0)
        changed_areas(composer_.changed_groups(), areas_);
    else
        areas_.clear();
    const bool changed = !areas_.empty();
    if (stretched())
        show_stretched(changed, redraw);
    else
        show_scaled(changed, redraw);
}

void WindowPresenter::show_scaled(bool changed, bool redraw) {
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    if (!renderer_) {
        surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        width = surface->w;
        height = surface->h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }
    // Streaming stores suit the window's own picture in its own format,
    // which the display reads next, not pixels that are read back at once
    // (a texture's, which SDL uploads, or a row to convert).
    const bool made = place_picture(width, height, surface && surface->format->format == SDL_PIXELFORMAT_RGB888);
    if (!scaled_ || (!changed && !redraw && !made)) return;  // a still screen: nothing to send
    if (surface)
        draw_on_surface(*surface, changed, redraw || made);
    else
        draw_on_texture(changed, redraw || made);
}

void WindowPresenter::draw_on_surface(SDL_Surface& surface, bool changed, bool whole) {
    const Scaled& s = *scaled_;
    const bool direct = surface.format->format == SDL_PIXELFORMAT_RGB888;
    const size_t pitch = size_t(surface.pitch);
    const auto row_at = [&](int row) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.pixels) + size_t(s.rect.y + row) * pitch +
                                           size_t(s.rect.x) * kPixelBytes);
    };
    // Area `a` of the scaled picture into the window's picture.
    const auto refresh = [&](const PictureRect& a) {
        const int end_row = a.y + a.h, end_column = a.x + a.w;
        if (direct)
            return s.scaler.scale_area_to(composer_.frame(), row_at(a.y) + a.x, pitch / kPixelBytes, a.y, end_row, a.x,
                                          end_column);
        for (int row = a.y; row < end_row; ++row) {
            s.scaler.scale_area_to(composer_.frame(), convert_line_.data(), convert_line_.size(), row, row + 1, a.x,
                                   end_column);
            SDL_ConvertPixels(a.w, 1, SDL_PIXELFORMAT_RGB888, convert_line_.data(), int(size_t(a.w) * kPixelBytes),
                              surface.format->format, row_at(row) + a.x, surface.pitch);
        }
    };
    if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0) return;
    if (whole) {
        SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0));
        refresh(PictureRect{0, 0, s.rect.w, s.rect.h});
    } else if (changed) {
        rects_sent_.clear();
        for_each_changed_area([&](const PictureRect& a) {
            refresh(a);
            rects_sent_.push_back(SDL_Rect{s.rect.x + a.x, s.rect.y + a.y, a.w, a.h});
        });
    }
    if (SDL_MUSTLOCK(&surface)) SDL_UnlockSurface(&surface);
    if (whole)
        SDL_UpdateWindowSurface(window_);
    else if (!rects_sent_.empty())
        SDL_UpdateWindowSurfaceRects(window_, rects_sent_.data(), int(rects_sent_.size()));
}

void WindowPresenter::draw_on_texture(bool changed, bool whole) {
    const Scaled& s = *scaled_;
    const auto refresh = [&](const PictureRect& a) {
        const SDL_Rect area{a.x, a.y, a.w, a.h};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(s.texture, &area, &pixels, &pitch) != 0) return;
        s.scaler.scale_area_to(composer_.frame(), static_cast<uint32_t*>(pixels), size_t(pitch) / kPixelBytes, a.y,
                               a.y + a.h, a.x, a.x + a.w);
        SDL_UnlockTexture(s.texture);
    };
    if (whole)
        refresh(PictureRect{0, 0, s.rect.w, s.rect.h});
    else if (changed)
        for_each_changed_area(refresh);
    // A GPU's back buffer is undefined after a present: the whole window is drawn.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect to{s.rect.x, s.rect.y, s.rect.w, s.rect.h};
    SDL_RenderCopy(renderer_, s.texture, nullptr, &to);
    SDL_RenderPresent(renderer_);
}

void WindowPresenter::show_stretched(bool changed, bool redraw) {
    if (!changed && !redraw) return;  // a still screen: nothing to send, nothing to present
    // The software renderer keeps its picture; the stretch is not by whole
    // lines, so the whole window is drawn again, borders cleared.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (changed) {
        // Each changed area goes up in one texture update.
        constexpr int kPitch = kComposeWidth * int(kPixelBytes);
        for (const PictureRect& a : areas_) {
            const SDL_Rect area{a.x, a.y, a.w, a.h};
            SDL_UpdateTexture(texture_, &area, composer_.frame() + a.y * kComposeWidth + a.x, kPitch);
        }
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
