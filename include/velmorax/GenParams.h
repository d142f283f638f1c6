// Gen Params: from a start value to a curve and a key pair, as the window's button, the
// command line and the benchmark make them; alone or in batches on several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "velmorax/BigInt.h"
#include "velmorax/CurveShape.h"
#include "velmorax/EcCurve.h"

namespace velmorax {

// A curve with a key pair on it: private key X, public key R = X*G.
struct TGenParams {
  TShapedCurve Curve;
  TBigInt X;
  TECPoint R;
};

// result.X := X (taken as it is; X a multiple of n gives R = O), result.R := X*G on
// result.Curve.
void SetKeyPair(const TBigInt& X, TGenParams& result);

// result := the curve GenerateShapedCurve finds from start with options, X uniform in
// 1 .. n-1 from the system's cryptographic source, R = X*G. ok false (result unwritten) only
// when control->Stop was set; control may be nullptr.
void GenParams(const TBigInt& start, const TSearchOptions& options, TSearchControl* control,
               TGenParams& result, bool& ok);

// What a batch asks for. Threads 0 counts as 1. With HasPrivateKey every set gets that X
// (SetKeyPair), otherwise a random one.
struct TBatchRequest {
  TSearchOptions Options;
  int64_t Count = 1;
  uint32_t Threads = 1;
  bool HasPrivateKey = false;
  TBigInt PrivateKey;
};

// Receives the sets of a batch one by one, in their order, on the calling thread; it may
// move from the record. An exception it throws stops the batch (the threads are joined) and
// leaves the batch procedure.
using TBatchSink = std::function<void(TGenParams&)>;

// The first request.Count curves above start, by ascending p: the curve GenParams finds from
// start, then from that curve's p, and so on; the same sets for any number of threads (the
// threads scan consecutive ranges of candidates and their finds are delivered in order).
// control (may be nullptr) counts the candidates and the sets delivered and can stop the
// batch: stopped true then, and the sets delivered so far are all there is.
void GenParamsFromStart(const TBigInt& start, const TBatchRequest& request,
                        TSearchControl* control, const TBatchSink& sink, bool& stopped);

// One set per start, GenParams from each, delivered in the order of starts; request.Count is
// not read. Threads share the starts (or, when there are fewer starts than threads, scan
// ranges of each start's search together). Stopping as for GenParamsFromStart.
void GenParamsFromStarts(const std::vector<TBigInt>& starts, const TBatchRequest& request,
                         TSearchControl* control, const TBatchSink& sink, bool& stopped);

}  // namespace velmorax
