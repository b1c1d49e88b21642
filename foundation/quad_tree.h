// A quad tree over the galactic plane (x and z): finds the objects whose spheres overlap a query sphere.
#pragma once
#include <irrlicht/vector3d.h>

#include <cmath>
#include <memory>
#include <vector>

// Receives the objects a quad query finds, once per item.
template <class T>
class qtResultCallback {
public:
    virtual void receive(T* object) = 0;
    virtual ~qtResultCallback() = default;
};

// One node of the tree; the root is the whole tree and lives inside its owner. Items are kept in the deepest node
// whose quadrant wholly holds their circle; an item that touches a node's centre lines stays in that node. The
// tree holds object pointers without a reference: the owner removes an item before its object goes away.
// No lock: the owner changes the tree under its own lock.
template <class T>
class quad_tree {
public:
    struct child {
        T* object;
        float radius;
        irr::core::vector3df pos;
    };

    // `point` is used for the distance test; `centreX`/`centreZ` choose the nodes to visit.
    struct query_info {
        irr::core::vector3df point;
        float centreX, centreZ;
        float radius;
        qtResultCallback<T>* callback;
    };

    // A leaf splits when an insertion leaves it with this many items.
    static constexpr std::size_t splitCount = 7;

    std::vector<child> items;
    float halfSize, halfSizeSq;
    float centreX, centreZ;
    // (-x, +z), (+x, +z), (-x, -z), (+x, -z); all null in a leaf.
    std::unique_ptr<quad_tree> children[4];

    explicit quad_tree(float half = 50000.f, float cx = 0.f, float cz = 0.f)
        : halfSize(half), halfSizeSq(half * half), centreX(cx), centreZ(cz)
    {
    }

    // Only for a root that holds nothing yet: the owner sizes the tree to its content before filling it.
    void setHalfSize(float half)
    {
        halfSize = half;
        halfSizeSq = half * half;
    }

    bool isLeaf() const { return !children[0]; }

    // Called on the root: appends the item to the node its circle descends to, then splits that node if it
    // qualifies.
    void insert(const child& item)
    {
        quad_tree& node = descend(item.pos, item.radius);
        node.items.push_back(item);
        node.split();
    }

    // Turns a leaf with at least `splitCount` items into a node with four children, moving down every item that
    // lies wholly inside one quadrant. The children do not split now; each splits when an insertion reaches it.
    void split();

    // Called on the root with the position and radius the object was inserted with. False when the node reached
    // does not hold the object (nothing changes then).
    bool removeAt(const irr::core::vector3df& pos, float radius, const T* object);

    // Reports to the query's callback every item whose sphere overlaps the query sphere (touching counts).
    // `top` is true for the call on the root: the root's own items are tested even when the query lies outside
    // its square, since items that fit no quadrant of the root stay there wherever they are.
    void query(const query_info& q, bool top = true) const;

private:
    static int quadrantOf(float dx, float dz) { return (dx > 0 ? 1 : 0) + (dz > 0 ? 0 : 2); }
    bool touchesCentreLines(const irr::core::vector3df& pos, float radius) const
    {
        return std::fabs(pos.X - centreX) <= radius || std::fabs(pos.Z - centreZ) <= radius;
    }
    quad_tree& descend(const irr::core::vector3df& pos, float radius);
    void reportItems(const query_info& q) const;
};

template <class T>
quad_tree<T>& quad_tree<T>::descend(const irr::core::vector3df& pos, float radius)
{
    // A circle within the root's reach on neither axis stays at the root.
    const float reach = halfSize - radius;
    if (!(std::fabs(pos.X - centreX) <= reach || std::fabs(pos.Z - centreZ) <= reach))
        return *this;
    quad_tree* node = this;
    while (!node->isLeaf() && !node->touchesCentreLines(pos, radius))
        node = node->children[quadrantOf(pos.X - node->centreX, pos.Z - node->centreZ)].get();
    return *node;
}

template <class T>
void quad_tree<T>::split()
{
    if (!isLeaf() || items.size() < splitCount)
        return;
    const float h = halfSize / 2;
    children[0] = std::make_unique<quad_tree>(h, centreX - h, centreZ + h);
    children[1] = std::make_unique<quad_tree>(h, centreX + h, centreZ + h);
    children[2] = std::make_unique<quad_tree>(h, centreX - h, centreZ - h);
    children[3] = std::make_unique<quad_tree>(h, centreX + h, centreZ - h);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const child& item = items[i];
        if (touchesCentreLines(item.pos, item.radius))
            items[kept++] = item;
        else
            children[quadrantOf(item.pos.X - centreX, item.pos.Z - centreZ)]->items.push_back(item);
    }
    items.resize(kept);
}

template <class T>
bool quad_tree<T>::removeAt(const irr::core::vector3df& pos, float radius, const T* object)
{
    std::vector<child>& list = descend(pos, radius).items;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].object == object) {
            list.erase(list.begin() + i);
            return true;
        }
    }
    return false;
}

template <class T>
void quad_tree<T>::query(const query_info& q, bool top) const
{
    const float dx = q.centreX - centreX, dz = q.centreZ - centreZ;
    const float reach = halfSize + q.radius;
    // A node is passed over only when the query is out of reach on both axes: an item below a node is
    // guaranteed to lie within that node's square on one axis only (the other may be anywhere).
    const bool outOfReach = std::fabs(dx) > reach && std::fabs(dz) > reach;
    if (outOfReach && !top)
        return;
    if (!outOfReach && !isLeaf()) {
        if (dx >= -q.radius) {
            children[1]->query(q, false);
            children[3]->query(q, false);
        }
        if (dx <= q.radius) {
            children[0]->query(q, false);
            children[2]->query(q, false);
        }
    }
    reportItems(q);
}

template <class T>
void quad_tree<T>::reportItems(const query_info& q) const
{
    for (const child& item : items) {
        const float reach = item.radius + q.radius;
        if (item.pos.getDistanceFromSQ(q.point) <= reach * reach)
            q.callback->receive(item.object);
    }
}
