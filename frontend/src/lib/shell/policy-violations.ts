// Every content-security violation of the page is written to the console and counted on the
// root element (`data-policy-violations`), where a test driving the window can read it.
export function watchPolicyViolations(doc: Document = document): () => void {
  let count = 0;
  const root = doc.documentElement;
  root.dataset.policyViolations = '0';
  const report = (e: SecurityPolicyViolationEvent) => {
    root.dataset.policyViolations = String(++count);
    console.error(`[ZELK] content-security violation: ${e.effectiveDirective} blocked ${e.blockedURI || 'inline'}`, e.sample);
  };
  doc.addEventListener('securitypolicyviolation', report);
  return () => doc.removeEventListener('securitypolicyviolation', report);
}
