/*
 * Each operation builds a QtKeychain job for one key under the service name, runs it through one
 * shared coroutine and takes over the finished job to read its outcome. A read turns any error
 * into no value, a write reports it as false, and a removal ignores it.
 */
#include "database/keychain_secret_backend.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

template <class JobType> QCoro::Task<JobType*> run(JobType* job)
{
    // With auto-delete on, the job would delete itself after finishing, while the callers still
    // read its error and text; their unique_ptr frees it instead.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job;
}

}  // namespace

KeychainSecretBackend::KeychainSecretBackend(QString serviceName)
    : m_service(std::move(serviceName))
{
}

QCoro::Task<std::optional<QString>> KeychainSecretBackend::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::ReadPasswordJob> owned(co_await run(job));
    if (owned->error() != QKeychain::NoError)
        co_return std::nullopt;
    co_return owned->textData();
}

QCoro::Task<bool> KeychainSecretBackend::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    std::unique_ptr<QKeychain::WritePasswordJob> owned(co_await run(job));
    // Only a failed write tells that the keychain is unusable: reads of a broken
    // keychain just answer "not found".
    co_return owned->error() == QKeychain::NoError;
}

QCoro::Task<void> KeychainSecretBackend::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    std::unique_ptr<QKeychain::DeletePasswordJob> owned(co_await run(job));
    co_return;
}
