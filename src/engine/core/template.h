#pragma once
// An object template: a stored object tree that World::instantiate copies.
// The data module makes them from template files and from live objects.

#include <memory>
#include <string>

namespace ff {

class GameObject;
class Transform;
class World;

class Template {
public:
    virtual ~Template() = default;
    virtual const std::string& name() const = 0;
    // Creates the tree's objects under `parent` (or as a root). Called by
    // World::instantiate inside a creation batch: components wake only after
    // the whole copy exists.
    virtual GameObject& create(World& world, Transform* parent) const = 0;
};

using TemplateRef = std::shared_ptr<const Template>;

// Base of shared assets kept by path (materials, clips, sprites, fonts).
class Asset {
public:
    virtual ~Asset() = default;
    std::string path;  // as named in data files, without extension
};

}  // namespace ff
