/*
 * Turns a world's registered cameras, lights and mesh renderers into backend calls for one frame.
 * DrawFrame first gathers what the cameras share (lighting, lines, mesh candidates, sprites), then
 * for each camera picks its point lights, culls the candidates and hands over meshes, lines and
 * sprites in that order. The screen pass comes last, before EndFrame. The member vectors are
 * scratch space refilled as the frame goes, so a RenderSystem can draw only one frame at a time.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

namespace corvel {

namespace {

// The six planes of a view volume, taken from its world-to-clip matrix; inside is where every
// plane's value is non-negative.
class Frustum {
public:
  // Each plane is the clip matrix's last row plus or minus another row: -w <= x becomes r3 + r0 >=
  // 0, and x <= w becomes r3 - r0 >= 0. Depth is taken to run from -w to w as well; a projection
  // with depth from 0 to w would need r2 alone as its near plane.
  explicit Frustum(const Matrix4x4& clip) {
    const Vector4 r0 = clip.GetRow(0), r1 = clip.GetRow(1), r2 = clip.GetRow(2), r3 = clip.GetRow(3);
    const Vector4 rows[6] = {Add(r3, r0, 1), Add(r3, r0, -1), Add(r3, r1, 1), Add(r3, r1, -1), Add(r3, r2, 1), Add(r3, r2, -1)};
    for (int i = 0; i < 6; ++i) {
      const float length = Vector3(rows[i].x, rows[i].y, rows[i].z).Magnitude();
      // A unit normal makes the plane's value a distance in world units, which Outside can compare
      // with a radius. A zero normal becomes an all-zero plane, which rejects no sphere.
      const float scale = length > 0 ? 1 / length : 0;
      planes_[static_cast<size_t>(i)] = {rows[i].x * scale, rows[i].y * scale, rows[i].z * scale, rows[i].w * scale};
    }
  }

  // True when the sphere lies wholly behind one plane. A sphere near a corner of the volume can
  // miss it and still pass, which costs a draw but loses nothing visible.
  bool Outside(const Vector3& centre, float radius) const {
    for (const Vector4& p : planes_)
      if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius) return true;
    return false;
  }

private:
  static Vector4 Add(const Vector4& a, const Vector4& b, float s) {
    return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
  }
  std::array<Vector4, 6> planes_;
};

float ColumnLength(const Matrix4x4& m, int col) { return Vector3(m(0, col), m(1, col), m(2, col)).Magnitude(); }

// The point lights that reach into the view, nearest the camera first, up to the most a view draws.
void ChoosePoints(const std::vector<PointLightDraw>& points, const Frustum& frustum, const Vector3& eye,
                  std::vector<std::pair<float, int>>& nearest, RenderLighting& lighting) {
  nearest.clear();
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const PointLightDraw& p = points[static_cast<size_t>(i)];
    if (frustum.Outside(p.position, p.range)) continue;
    // Ranked by the distance to the edge of the light's reach, not to its centre: a light 12 away
    // with range 10 scores 2 and beats one 5 away with range 1, which scores 4. A light whose
    // range holds the eye scores 0, and ties go to the lower index.
    nearest.emplace_back(std::max(0.0f, Vector3::Distance(p.position, eye) - p.range), i);
  }
  const size_t n = std::min(nearest.size(), static_cast<size_t>(RenderLighting::kMaxPointLights));
  std::partial_sort(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(n),
                    nearest.end());
  lighting.pointCount = static_cast<int>(n);
  for (size_t k = 0; k < n; ++k) lighting.points[k] = points[static_cast<size_t>(nearest[k].second)];
}


}  // namespace

RenderSystem& RenderSystem::Of(World& world) {
  if (auto* system = world.GetSystem<RenderSystem>()) return *system;
  auto system = std::make_unique<RenderSystem>();
  RenderSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

RenderSystem::RenderSystem() : backend_(std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // Null is swapped for the null backend, so backend_ always points at something and DrawFrame can
  // use it unchecked.
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::Render(World& world) { DrawFrame(world); }

void RenderSystem::Shutdown(World&) { backend_ = std::make_unique<NullRenderBackend>(); }

void RenderSystem::DrawFrame(World& world) {
  const Screen& screen = world.Service<Screen>();
  // At least 1, so the aspect ratio below never divides by zero.
  const int width = std::max(screen.width, 1), height = std::max(screen.height, 1);
  const RenderSettings& settings = world.Service<RenderSettings>();
  const RenderRegistry& registry = world.Service<RenderRegistry>();

  RenderLighting lighting;
  lighting.ambient = settings.ambientLight;
  lighting.fog = settings.fog;
  lighting.fogColor = settings.fogColor;
  lighting.fogStart = settings.fogStart;
  lighting.fogEnd = settings.fogEnd;
  lighting.fogDensity = settings.fogDensity;
  const Light* sun = nullptr;
  points_.clear();
  for (const Light* light : registry.Lights()) {
    if (!light->IsActiveAndEnabled()) continue;
    if (light->type == LightType::Point) {
      if (light->intensity > 0 && light->range > 0) {
        Color c = light->color * light->intensity;
        c.a = 1;
        points_.push_back({light->transform().Position(), light->range, c});
      }
    } else if (!sun || light->intensity > sun->intensity) {
      // The comparison is strict, so of equally bright suns the first in registry order stays.
      sun = light;
    }
  }
  if (sun) {
    lighting.sunDirection = sun->transform().Forward().Normalized();
    lighting.sunColor = sun->color * sun->intensity;
    lighting.sunColor.a = 1;
  }

  lastDraws_ = 0;
  lastCulled_ = 0;
  lastSprites_ = 0;
  const std::vector<Camera*> cameras = Camera::AllDrawing();
  // Runs before the camera check, so lines are collected in frames without a camera too.
  lines_.Collect(world);
  if (cameras.empty()) {
    // Nothing to place (a dedicated server): the frame still goes out, empty.
    backend_->BeginFrame(width, height);
    if (screenPass_) screenPass_->Draw(world, *backend_, width, height);
    backend_->EndFrame();
    return;
  }

  // World placement and bounds once per frame, whatever the number of cameras.
  candidates_.clear();
  for (const MeshRenderer* r : registry.Renderers()) {
    if (!r->IsVisible()) continue;
    const Matrix4x4& toWorld = r->transform().LocalToWorldMatrix();
    Vector3 meshScale;
    Candidate c;
    c.call.mesh = Mesh::Fit(r->mesh, r->size, meshScale);
    c.call.model = toWorld * Matrix4x4::Scale(meshScale);
    c.call.color = r->color;
    // The sphere sits on the object's position. An unscaled 2 x 4 x 4 box gets radius 0.5 * (2 + 4
    // + 4) = 5, where its half diagonal is 3: loose, but never too small.
    c.centre = toWorld.GetPosition();
    // Half the sum of the box's edges in the world: a sphere around every corner, even when a
    // parent's non-uniform scale skews the box.
    c.radius = 0.5f * (ColumnLength(toWorld, 0) * std::abs(r->size.x) + ColumnLength(toWorld, 1) * std::abs(r->size.y) +
                       ColumnLength(toWorld, 2) * std::abs(r->size.z));
    const int layer = r->gameObject().Layer();
    // A layer outside 0..31 gets no bit, so it matches no camera's mask; the check also keeps the
    // shift within the width of the type.
    c.layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0;
    candidates_.push_back(c);
  }

  sprites_.Collect(world);
  // Read after Collect, which may have added glyphs and so changed the pixels and their version.
  const SpriteAtlas atlas = sprites_.Atlas();

  backend_->BeginFrame(width, height);
  for (const Camera* camera : cameras) {
    RenderView view;
    view.worldToCamera = camera->WorldToCameraMatrix();
    view.projection = camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    view.cameraPosition = camera->transform().Position();
    view.width = width;
    view.height = height;
    view.lighting = lighting;
    // A view starts with both clears on, so the cases only switch off what must survive from the
    // cameras before: Depth keeps their colour, Nothing keeps their depth as well.
    switch (camera->clearFlags) {
      case CameraClearFlags::Sky:
        view.clear = settings.skyColor;
        break;
      case CameraClearFlags::SolidColor:
        view.clear = camera->backgroundColor;
        break;
      case CameraClearFlags::Depth:
        view.clearColor = false;
        break;
      case CameraClearFlags::Nothing:
        view.clearColor = false;
        view.clearDepth = false;
        break;
    }

    const Frustum frustum(view.projection * view.worldToCamera);
    // view.lighting is this camera's own copy, so its choice of point lights does not carry over
    // to the next camera.
    ChoosePoints(points_, frustum, view.cameraPosition, nearestPoints_, view.lighting);
    draws_.clear();
    for (const Candidate& c : candidates_) {
      // Tested before the frustum, so a renderer masked out by its layer does not count as culled.
      if (!(camera->cullingMask & c.layerBit)) continue;
      if (frustum.Outside(c.centre, c.radius)) ++lastCulled_;
      else draws_.push_back(c.call);
    }
    lastDraws_ += static_cast<int>(draws_.size());
    backend_->DrawView(view, draws_);
    backend_->DrawLines(view, lines_.ForView(camera->cullingMask));
    sprites_.ForView(view.cameraPosition, camera->transform().Rotation(), camera->cullingMask, viewSprites_);
    lastSprites_ += static_cast<int>(viewSprites_.size());
    backend_->DrawSprites(view, viewSprites_, atlas);
  }
  if (screenPass_) screenPass_->Draw(world, *backend_, width, height);
  backend_->EndFrame();
}

}  // namespace corvel
