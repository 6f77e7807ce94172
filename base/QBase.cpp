/*
 * Holds an exception's code, text, parameters and source position, together with a chain of nested
 * records that copies of the exception share. Construction enters a snapshot of the object as the
 * first record, addNested appends further ones, and writeTrace sends them to the trace sink in
 * chain order. A registry guarded by a mutex counts the holders of each chain, and the last holder
 * to let go deletes the records. Message texts are built on request through the text source, with
 * fallback texts when that fails.
 */
#include "base/QBase.h"

#include "base/ExceptionTextSource.h"
#include "base/ExceptionTraceSink.h"
#include "base/NlsException.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace Quorin::CQException {

// Records hold no chain of their own: addNested detaches each one before entering it, so deleting
// a record does not reach back into this chain.
struct CQBase::Chain {
    std::vector<CQBase*> records; // owned
};

namespace {

// How many exception objects share each chain. Exceptions live on the
// user-interface thread and on the language thread, so the counts are locked.
struct ChainRegistry {
    std::mutex mutex;
    std::unordered_map<const void*, int> counts;
};

ChainRegistry& chainRegistry()
{
    // Built on first use, so an exception created during static initialization finds it ready; the
    // language makes this construction thread-safe.
    static ChainRegistry registry;
    return registry;
}

// One more object holds the chain (when it is counted at all).
void addHolder(const void* chain)
{
    if (chain == nullptr)
        return;
    ChainRegistry& registry = chainRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.counts.find(chain);
    if (it != registry.counts.end())
        ++it->second;
}

// Runs a text request, turning failures into the fallback texts.
template <class Request>
CQString textOrFallback(Request request)
{
    try {
        return request();
    } catch (const vCNlsException::BaseException& e) {
        return e.getErrorString();
    } catch (...) {
        return CQBase::unknownErrorText;
    }
}

} // namespace

CQBase::CQBase(const std::int32_t& code, const CQString& text, const CQString& file, const std::int32_t& line,
               const CQString& methodTag, const CQString& p1, const CQString& p2, const CQString& p3,
               const CQString& p4, const CQString& p5, const CQString& p6, const CQString& p7, const CQString& p8,
               const CQString& p9, const CQString& p10)
{
    reset();
    code_ = code;
    file_ = file;
    line_ = line;
    methodTag_ = methodTag;
    const CQString* all[] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10};
    // Only trailing empty parameters are dropped. With p1 and p3 filled and the rest empty, n ends
    // at 3 and p2 is stored as an empty text, so p3 keeps its position.
    int n = 10;
    while (n > 0 && all[n - 1]->empty())
        --n;
    for (int i = 0; i < n; ++i)
        parameters_.push_back(*all[i]);
    text_ = text;
    plainText_ = text;
    resourceText_ = false;
    chain_ = new Chain;
    {
        ChainRegistry& registry = chainRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.counts[chain_] = 1;
    }
    // The copy shares the chain and raises its count from 1 to 2; addNested detaches it, which
    // brings the count back to 1. The record thus does not keep its own chain alive.
    addNested(new CQBase(*this));
}

// A fresh object holds no chain, so assigning shares the other's chain.
CQBase::CQBase(const CQBase& other) { *this = other; }

CQBase& CQBase::operator=(const CQBase& other)
{
    if (this == &other)
        return *this;
    if (other.chain_ != chain_) {
        Chain* theirs = other.chain_;
        addHolder(theirs); // before ours is released: both may be the same records' last holders
        releaseChain();
        chain_ = theirs;
    }
    code_ = other.code_;
    text_ = other.text_;
    plainText_ = other.plainText_;
    parameters_ = other.parameters_;
    resourceText_ = other.resourceText_;
    auxiliary1_ = other.auxiliary1_;
    auxiliary2_ = other.auxiliary2_;
    file_ = other.file_;
    line_ = other.line_;
    methodTag_ = other.methodTag_;
    return *this;
}

CQBase::~CQBase() { releaseChain(); }

void CQBase::releaseChain()
{
    Chain* chain = chain_;
    chain_ = nullptr;
    if (chain == nullptr)
        return;
    {
        ChainRegistry& registry = chainRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.counts.find(chain);
        if (it == registry.counts.end())
            return; // a chain without a count belongs to nobody here
        if (--it->second != 0)
            return;
        registry.counts.erase(it);
    }
    // Only the last holder gets here, after its registry entry is gone, so the deletes can run
    // outside the lock. The newest record goes first.
    for (auto r = chain->records.rbegin(); r != chain->records.rend(); ++r)
        delete *r;
    delete chain;
}

std::int32_t CQBase::getDerivationLevel() const { return 0; }

// Takes ownership of the record: it is entered in the chain or, when this object has no chain,
// deleted. Null and the object itself are ignored.
void CQBase::addNested(CQBase* record)
{
    if (record == nullptr || record == this)
        return;
    if (chain_ == nullptr) {
        delete record;
        return;
    }
    std::vector<CQBase*>& records = chain_->records;
    // A last record exactly one level below this object is replaced. With this object at level 1
    // and that record at level 0, the record is deleted and the new one takes its place; at equal
    // levels both stay.
    if (!records.empty() && records.back()->getDerivationLevel() == getDerivationLevel() - 1) {
        delete records.back();
        records.pop_back();
    }
    // The record stops sharing (and counting on) the chain it is entered in.
    record->releaseChain();
    records.push_back(record);
}

void CQBase::writeTrace(const std::int32_t& channel) const
{
    if (chain_ == nullptr)
        return;
    IExceptionTraceSink& sink = exceptionTraceSink();
    for (const CQBase* record : chain_->records)
        sink.writeRecord(channel, -1, record->file_, record->line_, record->methodTag_, record->ToString());
}

CQString CQBase::ToString() const
{
    // The helper below deals with failures of the text source. This outer try covers the steps
    // around it, such as getComponent and copying the parameters, and has its own fallback
    // constant.
    try {
        const CQString component = getComponent();
        std::vector<CQString> parameters(parameters_.begin(),
                                         parameters_.begin() + std::min<std::size_t>(parameters_.size(), 10));
        return textOrFallback([&] {
            IExceptionTextSource& source = exceptionTextSource();
            return resourceText_ ? source.readText(component, code_, parameters) : source.formatText(text_, parameters);
        });
    } catch (...) {
        return unknownToStringErrorText;
    }
}

CQBase* CQBase::getFirstNested() const
{
    return chain_ != nullptr && !chain_->records.empty() ? chain_->records.front() : nullptr;
}

CQBase* CQBase::getNextNested(const CQBase* record) const
{
    if (chain_ == nullptr || record == nullptr)
        return nullptr;
    const std::vector<CQBase*>& records = chain_->records;
    // The bound is written as i + 1 because size() - 1 would wrap around for an empty chain. The
    // last record and a record that is not in the chain both give null.
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i] == record)
            return records[i + 1];
    return nullptr;
}

CQString CQBase::getComponent() const { return {}; }

std::int32_t CQBase::getErrorCode() const { return code_; }

std::int32_t CQBase::getAuxiliary1() const { return auxiliary1_; }

std::int32_t CQBase::getAuxiliary2() const { return auxiliary2_; }

CQString CQBase::getFile() const { return file_; }

std::int32_t CQBase::getLine() const { return line_; }

CQString CQBase::getMethod() const { return methodTag_; }

std::vector<CQString> CQBase::getParameters() const { return parameters_; }

bool CQBase::isResourceText() const { return resourceText_; }

CQString CQBase::getErrorText() const { return text_; }

CQString CQBase::getPlainText() const { return plainText_; }

CQString CQBase::getText() const
{
    if (!resourceText_)
        return plainText_;
    try {
        const CQString component = getComponent();
        // The empty parameter list asks for the resource text without this exception's values,
        // unlike ToString, which passes them.
        return textOrFallback([&] { return exceptionTextSource().readText(component, code_, {}); });
    } catch (...) {
        return unknownErrorText;
    }
}

void CQBase::reset()
{
    // Releasing (rather than just forgetting) the chain keeps a reset on a
    // live exception from leaking its records.
    releaseChain();
    code_ = 0;
    text_.clear();
    plainText_.clear();
    parameters_.clear();
    resourceText_ = false;
    auxiliary1_ = 0;
    auxiliary2_ = 3;
    file_.clear();
    line_ = 0;
    methodTag_.clear();
}

// Counts chains, not holders: an exception and two copies of it add 1 together.
std::size_t CQBase::chainCount()
{
    ChainRegistry& registry = chainRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.counts.size();
}

} // namespace Quorin::CQException
