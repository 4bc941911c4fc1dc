#pragma once
// A certificate authority made afresh for one test run (nothing is committed): an EC P-256 key
// and a self-signed certificate, and server certificates it issues, as PEM files in a folder.
#include <filesystem>
#include <string>
#include <vector>

namespace pbtest {

struct TlsIdentity {
    std::string certificateFile;
    std::string keyFile;
};

class TestAuthority {
  public:
    TestAuthority(const std::filesystem::path& folder, std::string name);
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // The authority's own certificate: what a client trusts.
    const std::string& CertificateFile() const { return certificateFile_; }

    // A server certificate for the given host names and IP addresses.
    TlsIdentity Issue(const std::string& stem, const std::vector<std::string>& dnsNames,
                      const std::vector<std::string>& ipAddresses) const;

  private:
    std::filesystem::path folder_;
    std::string name_;
    std::string certificateFile_;
    void* key_ = nullptr;  // EVP_PKEY*
    void* cert_ = nullptr; // X509*
};

} // namespace pbtest
