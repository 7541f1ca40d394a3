#pragma once

// The step clock of a simulation that runs at a fixed rate beside an effect's running time:
// whole steps are taken to catch up with the clock, and the part of a step left over when
// they are taken is dropped, not carried. The first look at the clock only sets the mark.
class FixedStepPacer {
public:
    // 1/60 s as the simulations count it (as a float, 0.016666668).
    static constexpr double kSixtieth = 0.016666668;

    explicit FixedStepPacer(double step) : step(step) {}

    // Sets the mark to time on the first call only.
    void start(double time);
    // The whole steps between the mark and time, the difference taken as a float: none while
    // it is not above one step (the mark stays, so short frames add up; a clock that went
    // back makes none); otherwise the mark moves to time.
    int stepsDue(double time);

    // An effect's update: start (running or not); then, while running, the clock moves by dt
    // and the steps due are returned (0 while stopped).
    int advance(double& clock, double dt, bool running);

    bool isStarted() const { return started; }
    double getLastStepTime() const { return lastStepTime; }
    double getStep() const { return step; }

private:
    double step;
    double lastStepTime = 0.0;
    bool started = false;
};
