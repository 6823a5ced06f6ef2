/*
 * Software rasteriser that turns a model's parts into a finished RGBA icon. `Triangles` moves the
 * meshes into view space and bakes the light into one colour per face. `DrawIcon` then measures
 * their bounds, scales them to the square, fills an oversized depth and colour buffer, averages
 * that down to pixels and lays the outline beneath. Each stage reads the complete result of the
 * one before, so the outline works on final pixel alpha and not on samples.
 */
#include "tools/icongen/IconRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/Mesh.h"

namespace corvel::icongen {

namespace {

constexpr int kSamples = 4;  // per pixel, each way

struct Triangle {
  Vector3 a, b, c;  // view space: x right, y up, z away from the eye
  Color color;
};

std::vector<Triangle> Triangles(const IconModel& model, const Quaternion& view, const IconStyle& style) {
  // The light is fixed in view space, so it stays at the upper left however the model is turned;
  // the negative z puts it on the viewer's side.
  const Vector3 light = Vector3(-0.45f, 0.75f, -0.5f).Normalized();  // towards the light
  std::vector<Triangle> out;
  for (const IconPart& part : model.parts) {
    Vector3 meshScale;
    // `Fit` also fills `meshScale`, which the vertex transform below needs, so it has to run
    // first. Vertices are then scaled by mesh and object, rotated, moved, and last turned by the
    // view.
    const Mesh mesh = Mesh::Build(Mesh::Fit(part.mesh, part.size, meshScale));
    std::vector<Vector3> points;
    points.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices)
      points.push_back(view * (part.position + part.rotation * Vector3::Scale(part.scale, Vector3::Scale(meshScale, v.position))));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      Triangle t{points[mesh.indices[i]], points[mesh.indices[i + 1]], points[mesh.indices[i + 2]], part.color};
      const Vector3 n = Vector3::Cross(t.b - t.a, t.c - t.a);
      // A triangle without area has no normal to light and covers nothing.
      if (n.SqrMagnitude() <= 0) continue;
      const float lit = std::max(0.0f, Vector3::Dot(n.Normalized(), light));
      // Runs from `ambient` to 1: at 0.58, a face turned away keeps 0.58 of its colour and one
      // with `lit` 0.5 gets 0.58 + 0.42 * 0.5 = 0.79. Part alpha is dropped on the next line, so
      // parts draw opaque.
      const float shade = style.ambient + (1 - style.ambient) * lit;
      t.color = Color(part.color.r * shade, part.color.g * shade, part.color.b * shade, 1);
      out.push_back(t);
    }
  }
  return out;
}

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line a-b the
// point lies.
float Edge(float ax, float ay, float bx, float by, float px, float py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); }

}  // namespace

Quaternion IconView::Rotation() const {
  // The rightmost factor acts first, so the order here is yaw, pitch, tilt; swapping factors would
  // change each view in the icon table.
  return Quaternion::Euler(0, 0, tilt) * Quaternion::Euler(pitch, 0, 0) * Quaternion::Euler(0, yaw, 0);
}

Image DrawIcon(const IconModel& model, const IconView& view, const IconStyle& style) {
  const std::vector<Triangle> triangles = Triangles(model, view.Rotation(), style);
  // Bounds start inside out so the first vertex sets both. With no triangles the extent is not
  // positive, the scale falls back to 1 and the image comes out transparent.
  Vector3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0);
  Vector3 hi(-lo.x, -lo.y, 0);
  for (const Triangle& t : triangles)
    for (const Vector3* p : {&t.a, &t.b, &t.c}) {
      lo = {std::min(lo.x, p->x), std::min(lo.y, p->y), 0};
      hi = {std::max(hi.x, p->x), std::max(hi.y, p->y), 0};
    }

  // Fit the larger extent into the square inside the margin, centred.
  const int n = style.size * kSamples;
  // In samples, not pixels: the default style gives (128 - 16) * 4 = 448 of 512, so the larger
  // extent spans samples 32 to 480, which is pixels 8 to 120.
  const float inner = static_cast<float>(style.size - 2 * style.margin) * kSamples;
  const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
  const float scale = extent > 0 ? inner / extent : 1;
  const float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
  // Screen y grows downwards, hence the subtraction for y. Depth keeps its view-space value, as
  // only comparisons use it.
  auto toScreen = [&](const Vector3& p) { return Vector3((p.x - cx) * scale + n / 2.0f, n / 2.0f - (p.y - cy) * scale, p.z); };

  std::vector<float> depth(static_cast<size_t>(n) * n, std::numeric_limits<float>::max());
  std::vector<Color> samples(static_cast<size_t>(n) * n, Color(0, 0, 0, 0));
  for (const Triangle& t : triangles) {
    const Vector3 a = toScreen(t.a), b = toScreen(t.b), c = toScreen(t.c);
    const float area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
    // Faces seen edge-on have almost no area, and the weights below divide by it.
    if (std::fabs(area) < 1e-6f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        // Dividing by the signed area makes inside weights positive for either winding, so back
        // faces are drawn too and the depth test decides what shows.
        const float w0 = Edge(b.x, b.y, c.x, c.y, px, py) / area;
        const float w1 = Edge(c.x, c.y, a.x, a.y, px, py) / area;
        const float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * a.z + w1 * b.z + w2 * c.z;
        const size_t i = static_cast<size_t>(y) * n + x;
        // Nearer is smaller; at equal depth the triangle drawn first stays.
        if (z >= depth[i]) continue;
        depth[i] = z;
        samples[i] = t.color;
      }
  }

  // Down to pixels: colour averaged over the covered samples, alpha = the covered share.
  const int size = style.size;
  std::vector<Color> pixels(static_cast<size_t>(size) * size, Color(0, 0, 0, 0));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Color& s = samples[static_cast<size_t>(y * kSamples + sy) * n + x * kSamples + sx];
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          covered += s.a;
        }
      // Colour is divided by the covered samples, alpha by all 16, so edges do not darken: 4 red
      // samples of 16 give full red at alpha 0.25.
      if (covered > 0) pixels[static_cast<size_t>(y) * size + x] = Color(r / covered, g / covered, b / covered, covered / (kSamples * kSamples));
    }

  // The outline: the silhouette's alpha widened by a disc, laid under the drawing.
  const int reach = static_cast<int>(std::ceil(style.outlineRadius));
  Image image;
  image.width = image.height = size;
  image.rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float ring = 0;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= size || qy >= size) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // Fades the disc's rim over one pixel. At radius 2.5, distances up to 2 weigh 1, 2.24
          // weighs about 0.76 and 3 weighs 0, so `reach` = 3 looks far enough.
          const float weight = std::clamp(style.outlineRadius + 0.5f - d, 0.0f, 1.0f);
          ring = std::max(ring, pixels[static_cast<size_t>(qy) * size + qx].a * weight);
        }
      const Color& top = pixels[static_cast<size_t>(y) * size + x];
      // The drawing is laid over the ring: `top.a` 0.25 with ring 1 gives alpha 1 and a colour of
      // one quarter drawing, three quarters outline. Dividing by `a` below keeps the colour
      // unpremultiplied, and the test guards the fully transparent case.
      const float a = top.a + ring * (1 - top.a);
      Color out(0, 0, 0, a);
      if (a > 0) {
        out.r = (top.r * top.a + style.outline.r * ring * (1 - top.a)) / a;
        out.g = (top.g * top.a + style.outline.g * ring * (1 - top.a)) / a;
        out.b = (top.b * top.a + style.outline.b * ring * (1 - top.a)) / a;
      }
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
      const float channels[4] = {out.r, out.g, out.b, out.a};
      // Clamped before scaling because a value above 1 would wrap around in a byte; 0.5 becomes
      // 128.
      for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255));
    }
  return image;
}

}  // namespace corvel::icongen
