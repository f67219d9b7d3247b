// Waiting on a page that answers by polling: the answer once there is one, else an error after the time-out.

// Calls probe() every `every` ms until it answers something other than undefined, null or false, and returns
// that; past the time-out throws an error with the message that onTimeout() gives.
export async function until(probe, onTimeout, timeout, every = 50) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const answer = await probe();
    if (answer !== undefined && answer !== null && answer !== false)
      return answer;
    if (Date.now() > deadline)
      throw new Error(await onTimeout());
    await new Promise((resolve) => setTimeout(resolve, every));
  }
}
