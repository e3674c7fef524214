// The few facets, of all the walks build, that can witness an unlimited problem.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "engine/facet_search.h"
#include "kelvani/facet.h"
#include "kelvani/point.h"

namespace kelvani {

// Keeps, of all the facets the walks build, the few that can witness an unlimited problem: those
// with the largest ray parameters among front facets and the smallest among back facets.
class WitnessLog {
public:
    explicit WitnessLog(const Point& objective) : c_(Vector::CreateVector(objective)) {}

    void Observe(const Facet& facet);

    // Whether Observe would keep a facet with this normal and term now: an observer that must build
    // the facet first (a copy with its n-entry permutation) can pass over the many that it drops.
    bool Keeps(const Vector& normal, float member_h) const;

    FacetObserver Observer() {
        return [this](const Facet& facet) { Observe(facet); };
    }

    // Takes in what `later` kept as if its facets had been observed here after everything so far: of
    // equal ray parameters the first observed stays first, so a log that observed one walk and then
    // another keeps the same facets as two logs, one per walk, merged in that order.
    void Merge(const WitnessLog& later);

    std::list<Facet> Facets() const;

private:
    static constexpr std::size_t kKept = 4;
    using Kept = std::vector<std::pair<float, Facet>>;

    // The list a facet with this normal and term belongs to (front: u . c < 0) and its ray parameter;
    // none when it can witness nothing (u . c zero or not finite, or t NaN).
    struct Placement {
        bool front;
        float t;
    };
    std::optional<Placement> Place(const Vector& normal, float member_h) const;

    // Whether a facet with ray parameter t earns a place in `kept`: while it is not full, or ahead of
    // its last entry.
    template <typename Better>
    static bool Admits(const Kept& kept, float t, Better better);

    template <typename Better>
    static void Keep(Kept& kept, const Facet& facet, float t, Better better);

    Vector c_;
    Kept front_;
    Kept back_;
};

}  // namespace kelvani
