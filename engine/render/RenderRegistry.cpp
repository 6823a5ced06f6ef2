/*
 * Keeps one list of raw pointers per kind of render object. Adding an item already listed changes
 * nothing, and removing an absent one does nothing, so repeated calls do no harm. The lists own
 * nothing: an object has to be removed before it is destroyed, or a later walk over the list reads
 * a dangling pointer.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace corvel {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// Removal keeps the order: draws stay in a stable sequence from frame to frame.
void RenderRegistry::Add(MeshRenderer* renderer) { AddOnce(renderers_, renderer); }
void RenderRegistry::Remove(MeshRenderer* renderer) { std::erase(renderers_, renderer); }
void RenderRegistry::Add(Camera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) != cameras_.end()) return;
  // The camera goes after those with a smaller or equal index, so one that is removed and added
  // again returns to its old place: with 3 and 8 listed, 5 lands between them.
  const uint64_t made = camera->gameObject().CreationIndex();
  const auto at = std::upper_bound(cameras_.begin(), cameras_.end(), made, [](uint64_t m, const Camera* c) {
    return m < c->gameObject().CreationIndex();
  });
  cameras_.insert(at, camera);
}
void RenderRegistry::Remove(Camera* camera) { std::erase(cameras_, camera); }
void RenderRegistry::Add(Light* light) { AddOnce(lights_, light); }
void RenderRegistry::Remove(Light* light) { std::erase(lights_, light); }
void RenderRegistry::Add(LineRenderer* renderer) { AddOnce(lineRenderers_, renderer); }
void RenderRegistry::Remove(LineRenderer* renderer) { std::erase(lineRenderers_, renderer); }
void RenderRegistry::Add(TextMesh* text) { AddOnce(texts_, text); }
void RenderRegistry::Remove(TextMesh* text) { std::erase(texts_, text); }
void RenderRegistry::Add(ParticleSystem* particles) { AddOnce(particleSystems_, particles); }
void RenderRegistry::Remove(ParticleSystem* particles) { std::erase(particleSystems_, particles); }

}  // namespace corvel
