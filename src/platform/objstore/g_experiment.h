#pragma once
// A transaction on a store: the changes made while it is open are kept by accept() and undone
// by reject() or by the destructor, which leaves the store exactly as before the transaction.
// Transactions nest (the store's lock count is the number open); they close innermost first.
class ZVStore;

class g_experiment {
public:
    explicit g_experiment(ZVStore& store);
    ~g_experiment();
    g_experiment(const g_experiment&) = delete;
    g_experiment& operator=(const g_experiment&) = delete;

    void accept();  // keeps the changes so far and closes; resume() opens it again
    void resume();
    void reject();  // undoes the changes since it opened (or resumed) and closes
    bool active() const { return active_; }

private:
    ZVStore* store_;
    std::size_t layer_ = 0;
    bool active_ = false;
};
