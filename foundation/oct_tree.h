// An octree over all three axes: holds object spheres in the deepest cube that wholly contains them.
#pragma once
#include <irrlicht/vector3d.h>

#include <cmath>
#include <memory>
#include <vector>

// One node of the tree; the root is the whole tree and lives inside its owner. The nodes are public so that the
// walks of other subsystems (along a segment, through a frustum) can descend them with their own tests.
// Items hold object pointers without a reference: the owner removes an item before its object goes away.
// No lock: the owner changes the tree under its own lock.
template <class T>
class OctTree {
public:
    struct child {
        T* object;
        irr::core::vector3df pos;
        float radius;
    };

    // The receiver of walks over the tree: visit is called with each item a walk reaches.
    class callback {
    public:
        virtual void visit(const child& item) = 0;
        virtual ~callback() = default;
    };

    static constexpr int maxDepth = 6;

    // By octant: bit 0 set when y is below the centre, bit 1 when x is, bit 2 when z is.
    std::unique_ptr<OctTree> children[8];
    std::vector<child> items;
    irr::core::vector3df centre;
    float halfSize;
    int depth;

    explicit OctTree(const irr::core::vector3df& c = {}, float half = 50000.f, int nodeDepth = 1)
        : centre(c), halfSize(half), depth(nodeDepth)
    {
    }

    // The octant of an offset from the centre; a component of exactly 0 counts as non-negative.
    static int octantOf(const irr::core::vector3df& d)
    {
        return (d.Y < 0 ? 1 : 0) | (d.X < 0 ? 2 : 0) | (d.Z < 0 ? 4 : 0);
    }

    // Called on the root: the item goes to the deepest node that wholly contains its sphere, creating the
    // octant nodes on the way; a sphere that does not fit the root stays at the root.
    void insert(const child& item)
    {
        OctTree* node = findNode(item);
        (node ? node : this)->items.push_back(item);
    }

    // The deepest node at or below this one that wholly contains the sphere, creating octant children while it
    // descends (some may stay empty: `prune` removes them). Null when the sphere does not fit this node.
    OctTree* findNode(const child& item) { return descendTo<true>(item); }

    // As findNode, but creates nothing: stops at the deepest existing node on the path. It reaches the node
    // findNode chose for the same sphere, so an item can always be found again where it was inserted. Null
    // when the sphere does not fit this node.
    OctTree* findExistingNode(const child& item) { return descendTo<false>(item); }

    // Called on the root with the position and radius the object was inserted with: removes the last item of
    // that object from the node insert chose. False when that node does not hold it (nothing changes then).
    bool remove(const child& item);

    // Deletes empty children recursively; true when this node holds no item and no child remains.
    bool pruneNode();

    // Called on the root: prunes below it. The root itself always stays.
    void prune() { pruneNode(); }

private:
    enum class Fit { Outside, Here, Below };
    Fit fit(const child& item) const;
    OctTree& makeChild(int octant);
    template <bool create>
    OctTree* descendTo(const child& item);
};

template <class T>
typename OctTree<T>::Fit OctTree<T>::fit(const child& item) const
{
    const irr::core::vector3df d = item.pos - centre;
    const float r = item.radius;
    // Negated so that a NaN coordinate counts as not fitting.
    if (!(std::fabs(d.X) + r < halfSize && std::fabs(d.Y) + r < halfSize && std::fabs(d.Z) + r < halfSize))
        return Fit::Outside;
    if (r > std::fabs(d.X) || r > std::fabs(d.Y) || r > std::fabs(d.Z) || depth >= maxDepth)
        return Fit::Here; // crosses a dividing plane, or the deepest level
    return Fit::Below;
}

template <class T>
OctTree<T>& OctTree<T>::makeChild(int octant)
{
    std::unique_ptr<OctTree>& slot = children[octant];
    if (!slot) {
        const float h = halfSize / 2;
        const irr::core::vector3df offset(octant & 2 ? -h : h, octant & 1 ? -h : h, octant & 4 ? -h : h);
        slot = std::make_unique<OctTree>(centre + offset, h, depth + 1);
    }
    return *slot;
}

template <class T>
template <bool create>
OctTree<T>* OctTree<T>::descendTo(const child& item)
{
    const Fit where = fit(item);
    if (where != Fit::Below)
        return where == Fit::Here ? this : nullptr;
    const int octant = octantOf(item.pos - centre);
    OctTree* next = create ? &makeChild(octant) : children[octant].get();
    OctTree* found = next ? next->template descendTo<create>(item) : nullptr;
    // The sphere fits here but not the octant cube: it stays here.
    return found ? found : this;
}

template <class T>
bool OctTree<T>::remove(const child& item)
{
    OctTree* node = findExistingNode(item);
    std::vector<child>& list = (node ? node : this)->items;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].object == item.object) {
            list.erase(list.begin() + i);
            return true;
        }
    }
    return false;
}

template <class T>
bool OctTree<T>::pruneNode()
{
    bool childRemains = false;
    for (int octant : {0, 4, 1, 5, 2, 6, 3, 7}) {
        std::unique_ptr<OctTree>& slot = children[octant];
        if (!slot)
            continue;
        if (slot->pruneNode())
            slot.reset();
        else
            childRemains = true;
    }
    return items.empty() && !childRemains;
}
