/*
 * Keeps a queue of tiles being sampled: fill tops it up to depth_ in job order, next takes the
 * front one and refills before waiting for it. Results therefore keep the job order, whichever
 * thread finishes first.
 */
#include "elevation/sampling_ahead.h"

#include <algorithm>

namespace sorvane::elevation {

SamplingAhead::SamplingAhead(std::filesystem::path folder, std::vector<Job> jobs, std::size_t depth)
    : folder_(std::move(folder)), jobs_(std::move(jobs)), depth_(std::max<std::size_t>(depth, 1)) {}

void SamplingAhead::fill() {
    while (pending_.size() < depth_ && next_job_ < jobs_.size()) {
        const Job job = jobs_[next_job_++];
        Pending p{job, find_sound_local_tile(folder_, job.key), {}};
        if (p.local)
            p.sampled = std::async(std::launch::async, [path = *p.local, job] { return sample_elevations(path, job.key, *job.points); });
        pending_.push_back(std::move(p));
    }
}

SamplingAhead::Tile SamplingAhead::next() {
    fill();
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    // The following tiles start reading while this one is used.
    fill();
    Tile t{p.job.key, p.job.points, std::move(p.local), {}};
    // get waits for the thread and rethrows what sampling threw; without a local file there is no
    // future.
    if (p.sampled.valid()) t.sampled = p.sampled.get();
    return t;
}

}  // namespace sorvane::elevation
