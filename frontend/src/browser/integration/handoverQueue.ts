/**
 * Runs the tasks given to it strictly one after the other: a task starts only
 * once every earlier one has ended, whether it succeeded or failed.
 */
export function createHandoverQueue() {
  let tail: Promise<void> = Promise.resolve();
  return (task: () => Promise<void>): Promise<void> => {
    const run = tail.then(task);
    tail = run.catch(() => undefined);
    return tail;
  };
}
