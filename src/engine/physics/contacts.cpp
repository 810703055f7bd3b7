// Contact tracking and notices: after each step the contact manifolds are
// compared with the last step's pairs to send enter and exit notices (exits
// first, then enters, each in id order). The books are kept as the steps go:
// each touching point marks its pair as still touching (a look-up by key),
// one sweep of the flat books finds the pairs no point marked, and only the
// pairs that began or ended are sorted. Leaving the world ends a shape's
// pairs at once; the exits go out after the books are straight, so a
// handler may disable or destroy anything.
#include <algorithm>
#include <functional>

#include "physics/internal.h"

namespace eng {

using namespace physics_detail;

namespace {
// Solid shapes this close count as touching (Bullet keeps resting contacts
// a hair apart or a hair inside).
constexpr float kTouchDistance = 0.005f;
}  // namespace

void PhysicsWorld::Impl::AddPartner(ShapeEntry* e, uint64_t other) {
  if (std::find(e->partners.begin(), e->partners.end(), other) == e->partners.end()) e->partners.push_back(other);
}

void PhysicsWorld::Impl::DropPartner(uint64_t id, uint64_t other) {
  auto it = by_id.find(id);
  if (it == by_id.end()) return;
  ShapeEntry* e = it->second;
  // Still a partner if the other kind of pair remains.
  PairKey key = MakeKey(id, other);
  if (zone_pairs.Has(key) || contact_pairs.Has(key)) return;
  std::erase(e->partners, other);
}

ShapeEntry* PhysicsWorld::Impl::Resolve(const ObjectInfo* info, int child) const {
  if (!info) return nullptr;
  if (info->role != Role::Body) return info->shape;
  const BodyEntry* b = info->body;
  if (!b || b->shape_parts.empty()) return nullptr;
  if (b->shape_parts.size() == 1) return b->shape_parts[0];
  if (child >= 0 && child < static_cast<int>(b->shape_parts.size())) return b->shape_parts[child];
  return b->shape_parts[0];
}

PairState PhysicsWorld::Impl::MakePair(ShapeEntry* x, ShapeEntry* y) const {
  if (x->id > y->id) std::swap(x, y);
  PairState p;
  p.a = x->shape;
  p.b = y->shape;
  auto body_object = [](ShapeEntry* e) -> SceneObject* {
    if (!e->body || !e->body->rb) return nullptr;
    SceneObject* o = e->body->rb->sceneObject();
    return o == e->shape->sceneObject() ? nullptr : o;
  };
  p.body_object_a = body_object(x);
  p.body_object_b = body_object(y);
  return p;
}

void PhysicsWorld::Impl::UpdatePairs(std::vector<Notice>& out) {
  // Every touching point of the step: a pair in the books is marked as still
  // touching; the points of pairs not in the books yet are kept for their
  // enter notices.
  const uint64_t step = ++pair_step;
  begun.clear();
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int k = m->getNumContacts();
    if (k == 0) continue;
    const ObjectInfo* ia = InfoOf(m->getBody0());
    const ObjectInfo* ib = InfoOf(m->getBody1());
    if (!ia || !ib) continue;
    bool zone = ia->zone || ib->zone;
    PairBook& book = zone ? zone_pairs : contact_pairs;
    // For a zone one overlapping point is enough, unless a body's parts
    // need telling apart.
    auto single = [](const ObjectInfo* i) { return i->role != Role::Body || i->body->shape_parts.size() <= 1; };
    bool one_point = zone && single(ia) && single(ib);
    for (int j = 0; j < k; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      float d = pt.getDistance();
      if (zone ? d >= 0 : d > kTouchDistance) continue;
      ShapeEntry* ca = Resolve(ia, pt.m_index0);
      ShapeEntry* cb = Resolve(ib, pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      PairKey key = MakeKey(ca->id, cb->id);
      if (PairBook::Entry* e = book.Find(key)) {
        e->seen = step;
      } else {
        Touching t;
        t.key = key;
        t.zone = zone;
        t.x = ca;
        t.y = cb;
        if (!zone) {
          // m_normalWorldOnB points from body 1 towards body 0.
          Vec3 n = FromBt(pt.m_normalWorldOnB);
          if (ca->id > cb->id) n = -n;
          t.point = {(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f, n, d};
          t.impulse = n * pt.getAppliedImpulse();
        }
        begun.push_back(t);
      }
      if (one_point) break;
    }
  }
  // New pairs in key order, zones first, each pair's points together in the
  // order the manifolds gave them.
  std::stable_sort(begun.begin(), begun.end(),
                   [](const Touching& x, const Touching& y) { return x.zone != y.zone ? x.zone : x.key < y.key; });

  auto velocity_of = [](ShapeEntry* e) -> Vec3 {
    if (!e->body || !e->body->body) return Vec3(0);
    return e->body->kinematic ? FromBt(e->body->body->getLinearVelocity()) : e->body->velocity_before;
  };
  auto body_ref = [](ShapeEntry* e) -> Ref<Body> { return e->body ? Ref<Body>(e->body->rb) : Ref<Body>(); };

  // Per book: the pairs no point found have ended (exits, in key order), then
  // the new ones begin. Exits go out before enters.
  std::vector<Notice> enters;
  size_t g = 0;
  for (int which = 0; which < 2; ++which) {
    bool zone = which == 0;
    PairBook& book = zone ? zone_pairs : contact_pairs;
    ended.clear();
    for (const PairBook::Entry& e : book.entries())
      if (e.seen != step) ended.push_back(e.key);
    std::sort(ended.begin(), ended.end());
    for (const PairKey& key : ended) {
      PairBook::Entry* e = book.Find(key);
      if (e->state.announced)
        out.push_back(
            Notice{zone ? Notice::Kind::ZoneExit : Notice::Kind::ContactEnd, key, e->state, {}, {}, {}, {}, {}});
      book.Remove(key);
      DropPartner(key.a, key.b);
      DropPartner(key.b, key.a);
    }
    while (g < begun.size() && begun[g].zone == zone) {
      PairKey key = begun[g].key;
      size_t g2 = g;
      while (g2 < begun.size() && begun[g2].zone == zone && begun[g2].key == key) ++g2;
      ShapeEntry* x = begun[g].x;
      ShapeEntry* y = begun[g].y;
      PairState p = MakePair(x, y);
      book.Add(key, p, step);
      AddPartner(x, y->id);
      AddPartner(y, x->id);
      if (zone) {
        enters.push_back(Notice{Notice::Kind::ZoneEnter, key, p, {}, {}, {}, {}, {}});
      } else {
        ContactSet cs;
        for (size_t i = g; i < g2; ++i) {
          cs.points.push_back(begun[i].point);
          cs.impulse += begun[i].impulse;
        }
        ShapeEntry* lo = x->id < y->id ? x : y;
        ShapeEntry* hi = lo == x ? y : x;
        enters.push_back(Notice{Notice::Kind::ContactStart, key, p, std::move(cs), velocity_of(lo), velocity_of(hi),
                                body_ref(lo), body_ref(hi)});
      }
      g = g2;
    }
  }
  for (Notice& n : enters) out.push_back(std::move(n));
}

void PhysicsWorld::Impl::ForTargets(const Ref<Shape>& c, const Ref<SceneObject>& body_object,
                                    const std::function<void(Component&)>& fn) {
  Shape* col = c.Get();
  if (!col) return;
  world.ForEachComponentOf(col->sceneObject(), fn);
  if (SceneObject* bo = body_object.Get(); bo && c && bo != col->sceneObject()) world.ForEachComponentOf(bo, fn);
}

void PhysicsWorld::Impl::Deliver(std::vector<Notice>& notices) {
  for (Notice& n : notices) {
    PairState& p = n.pair;
    if (!p.a || !p.b) continue;
    switch (n.kind) {
      case Notice::Kind::ZoneEnter:
      case Notice::Kind::ContactStart: {
        PairBook& pairs = n.kind == Notice::Kind::ZoneEnter ? zone_pairs : contact_pairs;
        PairBook::Entry* e = pairs.Find(n.key);
        if (!e) continue;  // ended before it could be announced
        e->state.announced = true;
        break;
      }
      default:
        break;
    }
    Ref<Shape> a = p.a, b = p.b;
    if (n.kind == Notice::Kind::ZoneEnter || n.kind == Notice::Kind::ZoneExit) {
      bool enter = n.kind == Notice::Kind::ZoneEnter;
      ForTargets(a, p.body_object_a, [&](Component& c) {
        if (Shape* other = b.Get()) enter ? c.OnZoneEnter(*other) : c.OnZoneExit(*other);
      });
      ForTargets(b, p.body_object_b, [&](Component& c) {
        if (Shape* other = a.Get()) enter ? c.OnZoneEnter(*other) : c.OnZoneExit(*other);
      });
      continue;
    }
    bool enter = n.kind == Notice::Kind::ContactStart;
    auto make = [&](bool for_a) {
      Contact col;
      const Ref<Shape>& self = for_a ? a : b;
      const Ref<Shape>& other = for_a ? b : a;
      col.shape = other;
      col.sceneObject = other ? other->sceneObject() : nullptr;
      col.body = for_a ? n.body_b : n.body_a;
      if (!col.body && other) col.body = other->body();
      Vec3 v_self = for_a ? n.velocity_a : n.velocity_b;
      Vec3 v_other = for_a ? n.velocity_b : n.velocity_a;
      col.relativeVelocity = v_other - v_self;
      float sign = for_a ? 1.0f : -1.0f;
      col.impulse = n.contacts.impulse * sign;
      for (const RawContact& r : n.contacts.points)
        col.contacts.push_back({r.point, r.normal * sign, r.separation, self, other});
      return col;
    };
    Contact for_a = make(true), for_b = make(false);
    ForTargets(a, p.body_object_a, [&](Component& c) {
      if (!b) return;
      enter ? c.OnContactStart(for_a) : c.OnContactEnd(for_a);
    });
    ForTargets(b, p.body_object_b, [&](Component& c) {
      if (!a) return;
      enter ? c.OnContactStart(for_b) : c.OnContactEnd(for_b);
    });
  }
}

}  // namespace eng
