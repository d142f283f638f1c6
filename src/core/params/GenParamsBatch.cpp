// Batches of Gen Params on several threads. The work is cut into jobs with fixed numbers
// (ranges of candidates above one start, or one start each); workers take the next job
// number, and the calling thread delivers the results strictly by job number, so the output
// does not depend on the number of threads or on which thread was faster. Workers share
// only the job counter, the result table (under its lock) and the stop flag.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SmallValues.h"
#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/GenParams.h"
#include "velmorax/Random.h"

namespace velmorax {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// Odd numbers per range: wide enough that a range costs far more than its bookkeeping,
// narrow enough that the ranges scanned past the last wanted curve cost little.
int64_t RangeWidth(uint32_t bits) {
  return std::max<int64_t>(256, int64_t{bits} * 8);
}

uint32_t BitsOf(const TBigInt& a) {
  std::string binary;
  BigToBinaryString(a, binary);
  return static_cast<uint32_t>(binary.size());
}

void MakeKeyPair(const TBatchRequest& request, TGenParams& set) {
  if (request.HasPrivateKey) {
    SetKeyPair(request.PrivateKey, set);
    return;
  }
  TBigInt X;
  RandomScalar(set.Curve.N, X);
  SetKeyPair(X, set);
}

// The results of finished jobs, by job number, until the calling thread takes them.
class TOrderedResults {
 public:
  void Put(uint64_t job, std::vector<TGenParams> sets) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      results_.emplace(job, std::move(sets));
    }
    ready_.notify_all();
  }

  // True with the job's sets once it is there; false after waiting a short while.
  bool Take(uint64_t job, std::vector<TGenParams>& sets) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, kPollInterval, [&] { return results_.count(job) != 0; })) {
      return false;
    }
    auto it = results_.find(job);
    sets = std::move(it->second);
    results_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<uint64_t, std::vector<TGenParams>> results_;
};

// The worker threads of one batch: on every way out (an exception from the sink included)
// they are told to stop and joined.
class TWorkers {
 public:
  TWorkers(uint32_t count, TSearchControl& inner, const std::function<void()>& body)
      : inner_(inner) {
    for (uint32_t i = 0; i < std::max<uint32_t>(count, 1); ++i) threads_.emplace_back(body);
  }
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  ~TWorkers() {
    inner_.Stop.store(true);
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  TSearchControl& inner_;
  std::vector<std::thread> threads_;
};

// Delivers wanted sets from the jobs 0, 1, 2, ... in order, passing the caller's stop to
// the workers and their candidate count to the caller.
void DeliverInOrder(TOrderedResults& results, TSearchControl& inner, TSearchControl* control,
                    int64_t wanted, const TBatchSink& sink, bool& stopped) {
  stopped = false;
  uint64_t job = 0;
  int64_t delivered = 0;
  const uint64_t candidatesBefore = control != nullptr ? control->Candidates.load() : 0;
  // The count is passed on before every check of the stop, so a run stopped right after a
  // delivery still reports the candidates that gave it.
  const auto passOnCandidates = [&] {
    if (control != nullptr) control->Candidates.store(candidatesBefore + inner.Candidates.load());
  };
  while (delivered < wanted) {
    passOnCandidates();
    if (control != nullptr) {
      if (control->Stop.load()) {
        stopped = true;
        return;
      }
    }
    std::vector<TGenParams> sets;
    if (!results.Take(job, sets)) continue;
    ++job;
    for (TGenParams& set : sets) {
      if (delivered == wanted) break;
      passOnCandidates();
      if (control != nullptr && control->Stop.load()) {
        stopped = true;
        return;
      }
      sink(set);
      ++delivered;
      if (control != nullptr) control->Done.fetch_add(1);
    }
  }
}

// Anomalous primes are built, not walked to, so one thread finds them in order.
void AnomalousFromStart(const TBigInt& start, const TBatchRequest& request, TSearchControl* control,
                        const TBatchSink& sink, bool& stopped) {
  stopped = false;
  TBigInt from;
  BigCopy(start, from);
  for (int64_t i = 0; i < request.Count; ++i) {
    TGenParams set;
    bool ok = false;
    GenerateShapedCurve(from, request.Options, control, set.Curve, ok);
    if (!ok) {
      stopped = true;
      return;
    }
    MakeKeyPair(request, set);
    BigCopy(set.Curve.P, from);
    sink(set);
    if (control != nullptr) control->Done.fetch_add(1);
  }
}

}  // namespace

void GenParamsFromStart(const TBigInt& start, const TBatchRequest& request, TSearchControl* control,
                        const TBatchSink& sink, bool& stopped) {
  if (request.Options.Weak == wkAnomalous) {
    AnomalousFromStart(start, request, control, sink, stopped);
    return;
  }
  // The odd numbers the sequential search would examine, after | 1 + 2, + 4, ..., cut
  // into ranges of equal width; range i is (base + 2wi, base + 2w(i + 1)].
  TBigInt base;
  BigCopy(start, base);
  RaiseToUsefulStart(request.Options, base);
  const uint8_t rounds = SearchPrimeRounds(BitsOf(start));
  if (!values::IsOdd(base)) BigAddInPlace(base, values::Small(1));
  const int64_t width = RangeWidth(BitsOf(base));

  TSearchControl inner;
  TOrderedResults results;
  std::atomic<uint64_t> nextJob{0};
  const auto scanRanges = [&] {
    for (;;) {
      if (inner.Stop.load()) return;
      const uint64_t job = nextJob.fetch_add(1);
      TBigInt after, last;
      BigAdd(base, values::Small(2 * width * static_cast<int64_t>(job)), after);
      BigAdd(after, values::Small(2 * width), last);
      std::vector<TShapedCurve> found;
      bool scanStopped = false;
      ScanShapedRange(after, last, request.Options, rounds, &inner, found, scanStopped);
      if (scanStopped) return;
      std::vector<TGenParams> sets(found.size());
      for (size_t i = 0; i < found.size(); ++i) {
        sets[i].Curve = std::move(found[i]);
        MakeKeyPair(request, sets[i]);
      }
      results.Put(job, std::move(sets));
    }
  };
  const TWorkers workers(request.Threads, inner, scanRanges);
  DeliverInOrder(results, inner, control, request.Count, sink, stopped);
}

void GenParamsFromStarts(const std::vector<TBigInt>& starts, const TBatchRequest& request,
                         TSearchControl* control, const TBatchSink& sink, bool& stopped) {
  stopped = false;
  if (starts.size() < std::max<uint32_t>(request.Threads, 1)) {
    // Too few searches to go round: the threads share the ranges of each search instead.
    TBatchRequest one = request;
    one.Count = 1;
    for (const TBigInt& start : starts) {
      GenParamsFromStart(start, one, control, sink, stopped);
      if (stopped) return;
    }
    return;
  }
  TSearchControl inner;
  TOrderedResults results;
  std::atomic<uint64_t> nextJob{0};
  const auto searchStarts = [&] {
    for (;;) {
      if (inner.Stop.load()) return;
      const uint64_t job = nextJob.fetch_add(1);
      if (job >= starts.size()) return;
      std::vector<TGenParams> sets(1);
      bool ok = false;
      GenerateShapedCurve(starts[job], request.Options, &inner, sets[0].Curve, ok);
      if (!ok) return;
      MakeKeyPair(request, sets[0]);
      results.Put(job, std::move(sets));
    }
  };
  const TWorkers workers(request.Threads, inner, searchStarts);
  DeliverInOrder(results, inner, control, static_cast<int64_t>(starts.size()), sink, stopped);
}

}  // namespace velmorax
