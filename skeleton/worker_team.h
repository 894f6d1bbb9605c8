// WorkerTeam: the thinning's team of worker threads, held for a whole run. A thinning step runs
// hundreds of short passes; the team's members stay with it between passes and wake for each
// (see core::Team, whose members are lasting workers of the shared pool).
#pragma once

#include "core/thread_pool.h"

namespace rastovec::skeleton {

class WorkerTeam : public core::Team {
public:
    using core::Team::Team;
};

}  // namespace rastovec::skeleton
