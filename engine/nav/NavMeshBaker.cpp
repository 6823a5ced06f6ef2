/*
 * Turns static triangles into the bytes of a single Detour tile, in one pass through Recast.
 * Triangles are rasterised into a height field, filtered, compacted, shrunk by the agent's radius,
 * split into regions, traced into contours and made into polygons with height detail, which Detour
 * then packs. Each stage feeds the next, so their order is fixed. A failure at any stage returns
 * an empty vector and a reason in the error string.
 */
#include "engine/nav/NavMeshBaker.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/NavGeometry.h"

namespace corvel {
namespace {

// Recast's objects must go back through its own free functions; these deleters let unique_ptr do
// that on every early return.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Six is also the most vertices Detour accepts for a polygon.
constexpr int kVertsPerPoly = 6;
// Detour stores a single tile's vertices with 16-bit indices.
constexpr int kMaxVertices = 0xfffe;

}  // namespace

std::vector<unsigned char> NavMeshBaker::Bake(const NavGeometry& geometry, const NavMeshSettings& s,
                                              std::string& error) {
  error.clear();
  if (geometry.Empty()) {
    error = "no static geometry";
    return {};
  }
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentClimb < 0) {
    error = "cell sizes and agent height must be positive, radius and climb not negative";
    return {};
  }
  rcContext ctx(false);
  const float* verts = geometry.Vertices().data();
  const int nverts = geometry.VertexCount();
  const int* tris = geometry.Triangles().data();
  const int ntris = geometry.TriangleCount();

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 90.0f);
  // Recast counts in cells, and the rounding errs on the strict side: height and radius go up,
  // climb goes down. With cells of 0.3, a height of 2 becomes 7 cells, a radius of 0.5 becomes 2
  // and a climb of 0.4 becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Areas are divided by the area of one cell: 2 with a cellSize of 0.3 is 2 / 0.09, so 22 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // Room above the highest surface for an agent standing on it.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The product is taken in double because two large ints could overflow. The limit is 25 million
  // columns, for example 5000 by 5000, or 1500 units a side at a cellSize of 0.3.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<double>(cfg.width) * cfg.height > 25e6) {
    error = "the level is too large for the cell size (a coarser cellSize bakes it)";
    return {};
  }

  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the height field";
    return {};
  }
  std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
  // Only triangles within the slope limit are marked; steeper ones keep area 0 but are still
  // rasterised, so they block the way.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
    error = "rasterising the triangles failed";
    return {};
  }
  // This filter can make spans walkable again, so it runs before the two that take walkability
  // away; run later, it could undo the ledge filter.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "building the compact height field failed";
    return {};
  }
  // The compact field holds its own data, so the larger one is released before the remaining
  // stages allocate.
  solid.reset();
  // Erosion comes first so that regions cover only where an agent's centre may stand, and the
  // regions need the distance field. The border size is 0 because a single tile has no neighbours
  // to join.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "partitioning the walkable area failed";
    return {};
  }
  std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    error = "tracing the contours failed";
    return {};
  }
  std::unique_ptr<rcPolyMesh, FreePolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
    error = "building the polygons failed";
    return {};
  }
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    error = "building the height detail failed";
    return {};
  }
  if (mesh->npolys == 0) {
    error = "nothing is walkable";
    return {};
  }
  if (mesh->nverts >= kMaxVertices) {
    error = "the level has too many polygons for one tile";
    return {};
  }
  // Detour's query filters pass a polygon only if it shares a flag bit with their include mask, so
  // one left at 0 could not be found or crossed.
  for (int i = 0; i < mesh->npolys; ++i) mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in cfg; the vertices stay in cells,
  // which bmin, cs and ch turn back into positions.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, mesh->bmin);
  rcVcopy(params.bmax, mesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "creating the Detour data failed";
    return {};
  }
  // Detour allocated the buffer, so it is copied out and returned through dtFree; the caller owns
  // just the vector.
  std::vector<unsigned char> out(data, data + size);
  dtFree(data);
  return out;
}

}  // namespace corvel
